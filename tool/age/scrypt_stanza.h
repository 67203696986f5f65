// The scrypt stanza: the file key wrapped with a key derived from a
// passphrase, a salt and a work factor (log2 of scrypt's N).
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <vector>

#include "tool/age/age_header.h"
#include "tool/age/age_problem.h"

constexpr int kDefaultWorkFactor = 18;  // as age itself uses
// The most a file may ask of us: 2^22 takes 4 GiB and many seconds.
constexpr int kMaxWorkFactor = 22;

using ScryptSalt = std::array<unsigned char, 16>;

struct ScryptStanza {
    ScryptSalt salt{};
    int workFactor = 0;
    std::vector<unsigned char> wrappedKey;  // the file key sealed, 32 bytes
};

// Wraps `fileKey` with the passphrase (which the caller may wipe as soon as
// this returns). Answers an empty text or what went wrong.
std::string WrapWithPassphrase(const char* passphrase, std::size_t size, const ScryptSalt& salt,
                               int workFactor, const AgeFileKey& fileKey, AgeStanza& stanza);

// The header's one scrypt stanza; a problem when it has another kind, a
// passphrase stanza beside others, or one not as the format has it.
AgeProblem ReadScryptStanza(const std::vector<AgeStanza>& stanzas, ScryptStanza& scrypt);

// The file key, when the passphrase opens it.
AgeProblem UnwrapWithPassphrase(const ScryptStanza& scrypt, const char* passphrase,
                                std::size_t size, AgeFileKey& fileKey);

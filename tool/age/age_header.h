// The age header: the version line, the stanzas that each wrap the file key
// for one recipient, and the MAC line that binds them to the file key.
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>
#include <vector>

#include "tool/age/age_input.h"
#include "tool/age/age_problem.h"
#include "tool/age/crypto_primitives.h"

struct AgeStanza {
    std::vector<std::string> arguments;  // the type first ("scrypt", ...)
    std::string bodyText;                // its base64 lines joined
};

struct AgeHeader {
    std::vector<AgeStanza> stanzas;  // at least one once read
    std::string covered;             // what the MAC covers: up to and including "---"
    std::string macText;             // the MAC as its line has it
    // Bytes from the file's start to the end of the MAC line.
    std::size_t Size() const { return covered.size() + 1 + macText.size() + 1; }
};

// Reads the header's lines from `in`, checking only their shape.
AgeProblem ReadAgeHeader(AgeInput& in, AgeHeader& header);

// The MAC of a header read; a problem when its line does not hold one.
AgeProblem DecodeAgeHeaderMac(const AgeHeader& header, Digest& mac);

bool AgeHeaderMacMatches(const AgeHeader& header, const Digest& mac, const AgeFileKey& fileKey);

// The whole header for `stanzas`, its MAC made with `fileKey`.
std::string SealedAgeHeader(const std::vector<AgeStanza>& stanzas, const AgeFileKey& fileKey);

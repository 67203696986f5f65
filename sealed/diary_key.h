// A sealed diary's key, wrapped in its key file (TARNWLK.DAT) by a key derived
// from the passphrase: making, opening and re-wrapping that file.
#pragma once

#include <cstddef>
#include <string>

#include "sealed/locked_bytes.h"
#include "sealed/sealed_format.h"

// scrypt's cost, stored in the key file: N = 2^logN, r = 8, p.
struct KdfParameters {
    int logN = 17;
    int p = 1;
};

// The parameters a new key file gets on this machine: N chosen so that one
// derivation takes about half a second, kept between 2^15 and 2^20.
KdfParameters CalibratedKdfParameters();

class DiaryKey {
public:
    DiaryKey() = default;
    DiaryKey(const DiaryKey&) = delete;
    DiaryKey& operator=(const DiaryKey&) = delete;

    // A new random key and diary id.
    void MakeNew();
    const unsigned char* Key() const { return key.Data(); }
    unsigned char* Key() { return key.Data(); }
    const unsigned char* Id() const { return id; }
    unsigned char* Id() { return id; }
    bool Locked() const { return key.Locked(); }

private:
    LockedBytes key{kSealedKeyBytes};
    unsigned char id[kDiaryIdBytes] = {};
};

enum class KeyFileOutcome {
    Opened,
    WrongPassphrase,  // the file is whole but the passphrase does not open it
    Damaged,          // not a key file, or changed since it was written
    CannotDerive,     // the library refused the parameters (memory)
};

// The key file's 144 bytes for `key` under `passphrase`, with a fresh salt and
// nonce; empty when the derivation fails.
std::string WrapDiaryKey(const DiaryKey& key, const char* passphrase, std::size_t passphraseSize,
                         const KdfParameters& parameters);

// Whether `file` is a whole key file as written (checked without the passphrase).
bool KeyFileIntact(const std::string& file);
KdfParameters KeyFileParameters(const std::string& file);  // of an intact file

KeyFileOutcome OpenKeyFile(const std::string& file, const char* passphrase,
                           std::size_t passphraseSize, DiaryKey& key);

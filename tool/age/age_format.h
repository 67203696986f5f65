// The age file format (age-encryption.org/v1) with one scrypt passphrase
// stanza: a text header that wraps a random file key and carries a MAC, then
// the payload in 64 KiB ChaCha20-Poly1305 chunks whose last one is marked.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "tool/age/crypto_primitives.h"

constexpr int kDefaultWorkFactor = 18;  // log2 of scrypt's N, as age itself uses
// The most a file may ask of us: 2^22 takes 4 GiB and many seconds.
constexpr int kMaxWorkFactor = 22;
constexpr std::size_t kAgeChunkSize = 64 * 1024;

// What the format takes fresh from the system for every file; tests fix them.
struct AgeRandomParts {
    std::array<unsigned char, 16> fileKey;
    std::array<unsigned char, 16> salt;
    std::array<unsigned char, 16> payloadNonce;
};
bool DrawAgeRandomParts(AgeRandomParts& parts);

// Encrypts a stream into `out`.
class AgeWriter {
public:
    explicit AgeWriter(std::FILE* destination) : out(destination) {}
    // Derives the key from the passphrase (which the caller may wipe as soon as
    // this returns), then writes the header and the payload's nonce. Answers an
    // empty text or what went wrong.
    std::string Start(const char* passphrase, std::size_t size, int workFactor,
                      const AgeRandomParts& parts);
    bool Write(const void* bytes, std::size_t size);
    bool Finish();  // writes the last chunk

private:
    bool SealChunk(bool last);

    std::FILE* out;
    std::unique_ptr<ChaChaPoly> payload;
    std::vector<unsigned char> plain;
    std::vector<unsigned char> sealed;
    std::uint64_t counter = 0;
};

enum class AgeFault {
    None,
    NotAge,           // not this format at all
    Unsupported,      // another version, recipient type or too high a work factor
    WrongPassphrase,  // the passphrase does not open the file key
    Damaged,          // the file was changed or cut short after it was written
    ReadFailed,
};

struct AgeProblem {
    AgeFault fault = AgeFault::None;
    std::string message;  // says what, without the file's name
    explicit operator bool() const { return fault != AgeFault::None; }
};

// Decrypts a stream from `in`, one authenticated chunk at a time: no byte is
// handed out before its chunk's tag has been checked.
class AgeReader {
public:
    explicit AgeReader(std::FILE* source) : in(source) {}
    // Reads and checks the header, then the payload's nonce.
    AgeProblem Open(const char* passphrase, std::size_t size);
    // The next chunk's plain bytes; `last` is set with the final one, after
    // which the file has been read to its end.
    AgeProblem NextChunk(std::vector<unsigned char>& plainBytes, bool& last);

private:
    AgeProblem ReadHeader(std::string& header, std::string& salt, int& workFactor,
                          std::vector<unsigned char>& body, std::string& mac);

    std::FILE* in;
    std::unique_ptr<ChaChaPoly> payload;
    std::vector<unsigned char> sealed;
    bool carried = false;  // sealed[0] holds a byte read ahead
    bool finished = false;
    std::uint64_t counter = 0;
    std::int64_t payloadStart = 0;
};

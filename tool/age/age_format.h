// An age file (age-encryption.org/v1) sealed with one passphrase: the header
// (age_header.h) with its one scrypt stanza (scrypt_stanza.h) that wraps a
// random file key, then the payload in chunks (chunk_stream.h).
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>
#include <vector>

#include "tool/age/age_problem.h"
#include "tool/age/chunk_stream.h"
#include "tool/age/scrypt_stanza.h"

// What the format takes fresh from the system for every file; tests fix them.
struct AgeRandomParts {
    AgeFileKey fileKey;
    ScryptSalt salt;
    PayloadNonce payloadNonce;
};
bool DrawAgeRandomParts(AgeRandomParts& parts);

// Encrypts a stream into `out`.
class AgeWriter {
public:
    explicit AgeWriter(std::FILE* destination) : out(destination), chunks(destination) {}
    // Derives the key from the passphrase (which the caller may wipe as soon as
    // this returns), then writes the header and the payload's nonce. Answers an
    // empty text or what went wrong.
    std::string Start(const char* passphrase, std::size_t size, int workFactor,
                      const AgeRandomParts& parts);
    bool Write(const void* bytes, std::size_t size) { return chunks.Write(bytes, size); }
    bool Finish() { return chunks.Finish(); }  // writes the last chunk

private:
    std::FILE* out;
    ChunkSealer chunks;
};

// Decrypts a stream from `in`, one authenticated chunk at a time: no byte is
// handed out before its chunk's tag has been checked.
class AgeReader {
public:
    explicit AgeReader(std::FILE* source) : file(source), in(file), chunks(in) {}
    explicit AgeReader(AgeInput& source) : file(nullptr), in(source), chunks(in) {}
    // Reads and checks the header, then the payload's nonce.
    AgeProblem Open(const char* passphrase, std::size_t size);
    // The next chunk's plain bytes; `last` is set with the final one, after
    // which the file has been read to its end.
    AgeProblem NextChunk(std::vector<unsigned char>& plainBytes, bool& last)
    {
        return chunks.Next(plainBytes, last);
    }
    // Back to the first chunk, without the passphrase again.
    AgeProblem Restart() { return chunks.Restart(); }

private:
    FileAgeInput file;  // the input unless another is given
    AgeInput& in;
    ChunkOpener chunks;
};

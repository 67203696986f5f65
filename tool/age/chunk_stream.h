// The age payload: a 16-byte nonce, then the plain bytes in 64 KiB
// ChaCha20-Poly1305 chunks, each with its counter in its nonce and the last
// one marked, so that a file cut at a chunk's end does not pass as whole.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <vector>

#include "tool/age/age_input.h"
#include "tool/age/age_problem.h"
#include "tool/age/crypto_primitives.h"

constexpr std::size_t kAgeChunkSize = 64 * 1024;

using PayloadNonce = std::array<unsigned char, 16>;

// Seals bytes handed over in pieces of any size into `out`.
class ChunkSealer {
public:
    explicit ChunkSealer(std::FILE* destination) : out(destination) {}
    ~ChunkSealer();
    ChunkSealer(const ChunkSealer&) = delete;
    ChunkSealer& operator=(const ChunkSealer&) = delete;

    bool Start(const AgeFileKey& fileKey, const PayloadNonce& nonce);  // writes the nonce
    bool Write(const void* bytes, std::size_t size);
    bool Finish();  // writes the last chunk

private:
    bool SealChunk(bool last);

    std::FILE* out;
    std::unique_ptr<ChaChaPoly> payload;
    std::vector<unsigned char> plain;  // wiped as soon as it is sealed
    std::vector<unsigned char> sealed;
    std::uint64_t counter = 0;
};

// Opens the chunks from `in` one at a time: no byte is handed out before its
// chunk's tag has been checked.
class ChunkOpener {
public:
    explicit ChunkOpener(AgeInput& source) : in(source) {}
    ChunkOpener(const ChunkOpener&) = delete;
    ChunkOpener& operator=(const ChunkOpener&) = delete;

    // Reads the nonce, which stands `offset` bytes into the file.
    AgeProblem Start(const AgeFileKey& fileKey, std::int64_t offset);
    // The next chunk's plain bytes (wiped first if it held any); `last` is set
    // with the final one, after which the file has been read to its end.
    AgeProblem Next(std::vector<unsigned char>& plainBytes, bool& last);
    // Back to the first chunk, to read them all again with the same key.
    AgeProblem Restart();

private:
    AgeProblem NotOpened(std::size_t size, bool last);

    AgeInput& in;
    std::unique_ptr<ChaChaPoly> payload;
    std::vector<unsigned char> sealed;
    bool carried = false;  // sealed[0] holds a byte read ahead
    bool finished = false;
    std::uint64_t counter = 0;
    std::int64_t payloadStart = 0;
};

#include "tool/age/chunk_stream.h"

#include <algorithm>
#include <string>

#include "tool/secrets/secret_text.h"

namespace {

constexpr std::size_t kSealedChunkSize = kAgeChunkSize + kPolyTagLength;

using ChunkNonce = std::array<unsigned char, kChaChaNonceLength>;

// An 11-byte big-endian counter, then 1 for the final chunk and 0 before it.
ChunkNonce NonceOfChunk(std::uint64_t counter, bool last)
{
    ChunkNonce nonce{};
    for (int i = 10; i >= 3; --i) {
        nonce[static_cast<std::size_t>(i)] = static_cast<unsigned char>(counter & 0xFF);
        counter >>= 8;
    }
    nonce[11] = last ? 1 : 0;
    return nonce;
}

std::unique_ptr<ChaChaPoly> PayloadCipher(const AgeFileKey& fileKey, const PayloadNonce& nonce)
{
    SymmetricKey key =
        HkdfSha256(fileKey.data(), fileKey.size(), nonce.data(), nonce.size(), "payload");
    auto cipher = std::make_unique<ChaChaPoly>(key);
    WipeBytes(key.data(), key.size());
    return cipher;
}

void WipeAndClear(std::vector<unsigned char>& bytes)
{
    WipeBytes(bytes.data(), bytes.size());
    bytes.clear();
}

}  // namespace

ChunkSealer::~ChunkSealer() { WipeAndClear(plain); }

bool ChunkSealer::Start(const AgeFileKey& fileKey, const PayloadNonce& nonce)
{
    payload = PayloadCipher(fileKey, nonce);
    plain.reserve(kAgeChunkSize);
    sealed.resize(kSealedChunkSize);
    return std::fwrite(nonce.data(), 1, nonce.size(), out) == nonce.size();
}

bool ChunkSealer::SealChunk(bool last)
{
    const ChunkNonce nonce = NonceOfChunk(counter++, last);
    if (!payload->Seal(nonce.data(), plain.data(), plain.size(), sealed.data()))
        return false;
    const std::size_t size = plain.size() + kPolyTagLength;
    WipeAndClear(plain);
    return std::fwrite(sealed.data(), 1, size, out) == size;
}

bool ChunkSealer::Write(const void* bytes, std::size_t size)
{
    const unsigned char* from = static_cast<const unsigned char*>(bytes);
    while (size > 0) {
        // A full chunk goes out only once more follows: the last one must carry the flag.
        if (plain.size() == kAgeChunkSize && !SealChunk(false))
            return false;
        const std::size_t taken = std::min(size, kAgeChunkSize - plain.size());
        plain.insert(plain.end(), from, from + taken);
        from += taken;
        size -= taken;
    }
    return true;
}

bool ChunkSealer::Finish() { return payload && SealChunk(true); }

AgeProblem ChunkOpener::Start(const AgeFileKey& fileKey, std::int64_t offset)
{
    PayloadNonce nonce{};
    if (in.Read(nonce.data(), nonce.size()) != nonce.size()) {
        if (AgeProblem problem = in.Problem())
            return problem;
        return MakeAgeProblem(AgeFault::Damaged, "damaged: cut short after its header");
    }
    payloadStart = offset + static_cast<std::int64_t>(nonce.size());
    payload = PayloadCipher(fileKey, nonce);
    sealed.resize(kSealedChunkSize + 1);
    return {};
}

AgeProblem ChunkOpener::NotOpened(std::size_t size, bool last)
{
    // Whole chunks with the last one gone still open, but as not the last.
    if (last && size == kSealedChunkSize) {
        const ChunkNonce notLast = NonceOfChunk(counter, false);
        std::vector<unsigned char> probe(size - kPolyTagLength);
        const bool cutAfterIt = payload->Open(notLast.data(), sealed.data(), size, probe.data());
        WipeBytes(probe.data(), probe.size());
        if (cutAfterIt)
            return MakeAgeProblem(AgeFault::Damaged, "damaged: cut short after chunk " +
                                                         std::to_string(counter + 1) +
                                                         " (its last chunk is missing)");
    }
    const std::int64_t start = payloadStart + static_cast<std::int64_t>(counter * kSealedChunkSize);
    return MakeAgeProblem(AgeFault::Damaged, "damaged: chunk " + std::to_string(counter + 1) +
                                                 " (from byte " + std::to_string(start) +
                                                 ") fails its authentication (changed or cut "
                                                 "short)");
}

AgeProblem ChunkOpener::Next(std::vector<unsigned char>& plainBytes, bool& last)
{
    WipeAndClear(plainBytes);
    last = false;
    if (!payload || finished)
        return MakeAgeProblem(AgeFault::Damaged, "read past its last chunk");
    const std::size_t have = carried ? 1 : 0;
    const std::size_t total = have + in.Read(sealed.data() + have, sealed.size() - have);
    if (AgeProblem problem = in.Problem())
        return problem;
    last = total <= kSealedChunkSize;
    const std::size_t size = last ? total : kSealedChunkSize;
    // The last chunk may be empty only when it is the only one.
    if (size < kPolyTagLength || (size == kPolyTagLength && counter > 0))
        return MakeAgeProblem(AgeFault::Damaged, "damaged: cut short (its last chunk is missing)");
    plainBytes.resize(size - kPolyTagLength);
    const ChunkNonce nonce = NonceOfChunk(counter, last);
    if (!payload->Open(nonce.data(), sealed.data(), size, plainBytes.data())) {
        plainBytes.clear();
        return NotOpened(size, last);
    }
    if (!last) {
        sealed[0] = sealed[kSealedChunkSize];
        carried = true;
    }
    ++counter;
    finished = last;
    return {};
}

AgeProblem ChunkOpener::Restart()
{
    if (!payload || !in.Rewind())
        return MakeAgeProblem(AgeFault::ReadFailed, "cannot read it again");
    std::vector<unsigned char> passed(static_cast<std::size_t>(payloadStart));
    if (in.Read(passed.data(), passed.size()) != passed.size()) {
        if (AgeProblem problem = in.Problem())
            return problem;
        return MakeAgeProblem(AgeFault::Damaged, "damaged: cut short after its header");
    }
    carried = false;
    finished = false;
    counter = 0;
    return {};
}

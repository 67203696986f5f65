#include "sealed/sealed_entry.h"

#include <cstring>

namespace {

std::size_t PaddedLength(std::size_t contentSize)
{
    const std::size_t plain = 4 + contentSize;
    return (plain + kPaddingStep - 1) / kPaddingStep * kPaddingStep;
}

// Binds the frame to its diary and its place: a frame moved, repeated under
// another record or taken from another diary fails its tag.
void AssociatedData(const unsigned char* id, const unsigned char* framePrefix, std::uint64_t offset,
                    unsigned char out[kEntryAssociatedBytes])
{
    std::memcpy(out, id, kDiaryIdBytes);
    std::memcpy(out + kDiaryIdBytes, framePrefix, 12);
    PutU64(out + kDiaryIdBytes + 12, offset);
}

}  // namespace

std::size_t SealedFrameLength(std::size_t contentSize) { return SealedFrameBytes(contentSize); }

std::size_t LongestSealedFrame(std::size_t contentLimit) { return SealedFrameLength(contentLimit); }

void MakeSealedDataHeader(const DiaryKey& key, unsigned char out[kSealedDataHeaderBytes])
{
    std::memset(out, 0, kSealedDataHeaderBytes);
    std::memcpy(out, kSealedDataMagic, sizeof kSealedDataMagic);
    PutU32(out + 8, kSealedVersion);
    std::memcpy(out + 16, key.Id(), kDiaryIdBytes);
}

bool ReadSealedDataHeader(const unsigned char* bytes, std::size_t size,
                          unsigned char id[kDiaryIdBytes])
{
    if (size < kSealedDataHeaderBytes || std::memcmp(bytes, kSealedDataMagic, 8) != 0 ||
        GetU32(bytes + 8) != kSealedVersion || GetU32(bytes + 12) != 0)
        return false;
    std::memcpy(id, bytes + 16, kDiaryIdBytes);
    return true;
}

bool EntrySealer::Seal(std::uint32_t ordinal, std::uint64_t offset, const void* head,
                       std::size_t headSize, const void* rest, std::size_t restSize,
                       unsigned char* out)
{
    const std::size_t size = headSize + restSize;
    const std::size_t padded = PaddedLength(size);
    std::memcpy(out, kSealedEntryMagic, sizeof kSealedEntryMagic);
    PutU32(out + 4, ordinal);
    PutU32(out + 8, static_cast<std::uint32_t>(padded + kTagBytes));
    // Random, never derived from the place: a save cut off and made again at
    // the same offset must not reuse a nonce with another text.
    SealedNonce(out + 12, kNonceBytes);

    // The plaintext is laid out where its ciphertext goes and sealed in place:
    // no copy of the entry is left behind in a buffer of its own.
    unsigned char* plain = out + kFramePrefixBytes;
    PutU32(plain, static_cast<std::uint32_t>(size));
    if (headSize > 0)
        std::memcpy(plain + 4, head, headSize);
    if (restSize > 0)
        std::memcpy(plain + 4 + headSize, rest, restSize);
    std::memset(plain + 4 + size, 0, padded - 4 - size);
    unsigned char associated[kEntryAssociatedBytes];
    AssociatedData(diaryKey.Id(), out, offset, associated);
    if (cipher.Seal(out + 12, associated, sizeof associated, plain, padded, plain))
        return true;
    WipeSecret(plain, padded);
    return false;
}

long EntrySealer::Open(std::uint32_t ordinal, std::uint64_t offset, const unsigned char* frame,
                       std::size_t frameSize, unsigned char* content)
{
    const FramePrefix prefix = ReadFramePrefix(frame, frameSize);
    if (!prefix.valid || prefix.ordinal != ordinal || prefix.frameLength != frameSize)
        return -1;
    const std::size_t padded = frameSize - kFramePrefixBytes - kTagBytes;
    unsigned char associated[kEntryAssociatedBytes];
    AssociatedData(diaryKey.Id(), frame, offset, associated);
    if (!cipher.Open(frame + 12, associated, sizeof associated, frame + kFramePrefixBytes,
                     padded + kTagBytes, content))
        return -1;
    // The writer pads with zeros to the next step and no further.
    const std::uint32_t size = GetU32(content);
    bool whole = size <= padded - 4 && PaddedLength(size) == padded;
    unsigned char stray = 0;
    for (std::size_t at = 4 + (whole ? size : 0); whole && at < padded; ++at)
        stray |= content[at];
    if (!whole || stray != 0) {
        WipeSecret(content, padded);
        return -1;
    }
    std::memmove(content, content + 4, size);
    return static_cast<long>(size);
}

FramePrefix ReadFramePrefix(const unsigned char* bytes, std::size_t size)
{
    FramePrefix prefix;
    if (size < kFramePrefixBytes || std::memcmp(bytes, kSealedEntryMagic, 4) != 0)
        return prefix;
    const std::uint32_t body = GetU32(bytes + 8);
    if (body < kPaddingStep + kTagBytes || (body - kTagBytes) % kPaddingStep != 0 ||
        body > (1u << 20))
        return prefix;
    prefix.valid = true;
    prefix.ordinal = GetU32(bytes + 4);
    prefix.frameLength = static_cast<std::uint32_t>(kFramePrefixBytes) + body;
    return prefix;
}

void MakeSealedIndexRecord(std::uint32_t ordinal, std::uint32_t frameLength, std::int32_t offset,
                           unsigned char out[kSealedIndexRecordBytes])
{
    std::memset(out, 0, kSealedIndexRecordBytes);
    std::memcpy(out, kSealedIndexMagic, sizeof kSealedIndexMagic);
    PutU32(out + kSealedIndexOrdinalAt, ordinal);
    PutU32(out + kSealedIndexFrameLengthAt, frameLength);
    PutU32(out + kSealedIndexOffsetAt, static_cast<std::uint32_t>(offset));
}

SealedIndexFields ReadSealedIndexRecord(const unsigned char record[kSealedIndexRecordBytes])
{
    SealedIndexFields fields;
    if (std::memcmp(record, kSealedIndexMagic, 4) != 0)
        return fields;
    for (std::size_t at = 8; at < kSealedIndexFrameLengthAt; ++at) {
        if (record[at] != 0)
            return fields;
    }
    fields.valid = true;
    fields.ordinal = GetU32(record + kSealedIndexOrdinalAt);
    fields.frameLength = GetU32(record + kSealedIndexFrameLengthAt);
    fields.offset = static_cast<std::int32_t>(GetU32(record + kSealedIndexOffsetAt));
    return fields;
}

// The byte layouts of a sealed diary (docs/sealed.md describes every byte):
// the key file, the data file's header, a sealed entry's frame and a sealed
// index record. Every number is little-endian.
#pragma once

#include <cstddef>
#include <cstdint>

constexpr const char* kKeyFileName = "TARNWLK.DAT";

// The diary's own key and the key derived from the passphrase: 256 bits each.
constexpr std::size_t kSealedKeyBytes = 32;
constexpr std::size_t kDiaryIdBytes = 16;
constexpr std::size_t kNonceBytes = 12;
constexpr std::size_t kTagBytes = 16;
constexpr std::size_t kSaltBytes = 16;

// The key file: magic, diary id, scrypt parameters, salt, nonce, the wrapped
// diary key with its tag, and a SHA-256 of all of it before the checksum.
constexpr char kKeyFileMagic[8] = {'T', 'W', 'K', 'E', 'Y', 0x1A, 1, 1};
constexpr std::size_t kKeyFileIdAt = 8;
constexpr std::size_t kKeyFileLogNAt = 24;
constexpr std::size_t kKeyFileRAt = 28;
constexpr std::size_t kKeyFilePAt = 32;
constexpr std::size_t kKeyFileSaltAt = 36;
constexpr std::size_t kKeyFileNonceAt = 52;
constexpr std::size_t kKeyFileWrappedAt = 64;  // also the length of the associated data
constexpr std::size_t kKeyFileChecksumAt = 112;
constexpr std::size_t kKeyFileBytes = 144;

// The data file of a sealed diary starts with this header; entries follow it.
constexpr char kSealedDataMagic[8] = {'T', 'W', 'S', 'E', 'A', 'L', 'E', 'D'};
constexpr std::uint32_t kSealedVersion = 1;
constexpr std::size_t kSealedDataHeaderBytes = 32;

// A sealed entry: magic, ordinal (its index record's number), body length,
// nonce, then the body (ciphertext and tag).
constexpr char kSealedEntryMagic[4] = {'T', 'W', 'E', 0x1A};
constexpr std::size_t kFramePrefixBytes = 24;
// The sealed plaintext: a 4-byte content length, the content, zeros up to a
// multiple of this step.
constexpr std::size_t kPaddingStep = 64;
// Bytes of the frame that seals `contentSize` bytes: the prefix, the padded
// plaintext (length word, content, zeros), the tag.
constexpr std::size_t SealedFrameBytes(std::size_t contentSize)
{
    return kFramePrefixBytes + (4 + contentSize + kPaddingStep - 1) / kPaddingStep * kPaddingStep +
           kTagBytes;
}
// Bytes of associated data: diary id, the frame's first 12 bytes, its offset.
constexpr std::size_t kEntryAssociatedBytes = kDiaryIdBytes + 12 + 8;

// A sealed index record, as long as a plain one so the cursor steps alike.
constexpr char kSealedIndexMagic[4] = {'T', 'W', 'I', 0x1A};
constexpr std::size_t kSealedIndexRecordBytes = 28;
constexpr std::size_t kSealedIndexOrdinalAt = 4;
constexpr std::size_t kSealedIndexFrameLengthAt = 20;
constexpr std::size_t kSealedIndexOffsetAt = 24;

inline void PutU32(unsigned char* at, std::uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        at[i] = static_cast<unsigned char>(value >> (8 * i));
}

inline std::uint32_t GetU32(const unsigned char* at)
{
    std::uint32_t value = 0;
    for (int i = 3; i >= 0; --i)
        value = (value << 8) | at[i];
    return value;
}

inline void PutU64(unsigned char* at, std::uint64_t value)
{
    for (int i = 0; i < 8; ++i)
        at[i] = static_cast<unsigned char>(value >> (8 * i));
}

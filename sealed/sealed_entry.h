// Sealing and opening one entry of a sealed diary, the data file's header and
// the sealed index record (the layouts are in sealed/sealed_format.h).
#pragma once

#include <cstddef>
#include <cstdint>

#include "sealed/diary_key.h"
#include "sealed/sealed_crypto.h"

// Bytes of the frame that seals `contentSize` bytes: the prefix, the length
// word, the content and its padding, the tag.
std::size_t SealedFrameLength(std::size_t contentSize);
// Longest frame a reader accepts (content of at most `contentLimit` bytes).
std::size_t LongestSealedFrame(std::size_t contentLimit);

// The data file's first 32 bytes for the diary of `key`.
void MakeSealedDataHeader(const DiaryKey& key, unsigned char out[kSealedDataHeaderBytes]);
// Whether `bytes` start a sealed data file (magic and version); copies its id.
bool ReadSealedDataHeader(const unsigned char* bytes, std::size_t size,
                          unsigned char id[kDiaryIdBytes]);

// The key and its cipher, for sealing and opening many entries.
class EntrySealer {
public:
    explicit EntrySealer(const DiaryKey& key) : diaryKey(key), cipher(key.Key()) {}
    bool Ready() const { return cipher.Ready(); }
    const DiaryKey& Key() const { return diaryKey; }

    // Seals `content` as the entry with index record number `ordinal` whose
    // frame starts at `offset` of the data file, with a fresh random nonce.
    // `out` holds SealedFrameLength(size) bytes.
    bool Seal(std::uint32_t ordinal, std::uint64_t offset, const void* content, std::size_t size,
              unsigned char* out)
    {
        return Seal(ordinal, offset, content, size, nullptr, 0, out);
    }
    // The same for a content in two parts (an entry's header and its text).
    bool Seal(std::uint32_t ordinal, std::uint64_t offset, const void* head, std::size_t headSize,
              const void* rest, std::size_t restSize, unsigned char* out);
    // Opens the frame of `frameSize` bytes read at `offset` for index record
    // number `ordinal`: answers the content's length (put at `content`, which
    // holds frameSize bytes), or -1 when the frame is not that entry of this
    // diary whole.
    long Open(std::uint32_t ordinal, std::uint64_t offset, const unsigned char* frame,
              std::size_t frameSize, unsigned char* content);

private:
    const DiaryKey& diaryKey;
    AeadCipher cipher;
};

// A frame's prefix as far as it is readable without the key.
struct FramePrefix {
    bool valid = false;  // the magic, and a body length a frame may have
    std::uint32_t ordinal = 0;
    std::uint32_t frameLength = 0;  // of the whole frame, prefix included
};
FramePrefix ReadFramePrefix(const unsigned char* bytes, std::size_t size);

void MakeSealedIndexRecord(std::uint32_t ordinal, std::uint32_t frameLength, std::int32_t offset,
                           unsigned char out[kSealedIndexRecordBytes]);
struct SealedIndexFields {
    bool valid = false;  // the magic and the zeros between
    std::uint32_t ordinal = 0;
    std::uint32_t frameLength = 0;
    std::int32_t offset = -1;
};
SealedIndexFields ReadSealedIndexRecord(const unsigned char record[kSealedIndexRecordBytes]);

// The store's side of a sealed diary (docs/sealed.md): whether the files it
// opened are one, the key it reads them with, and entries sealed and opened
// in the plain diary's own header layout.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "sealed/sealed_entry.h"
#include "store/diary_format.h"

// The key every later opening of a sealed diary in this process uses (the
// program after its passphrase dialog, the tool after reading a passphrase);
// null: none. The caller keeps it alive while the store is open.
void UseDiaryKey(const DiaryKey* key);
const DiaryKey* DiaryKeyInUse();

// The key file beside the diary in the current folder (TARNWLK.DAT), read
// whole through the disk seam (a byte more than a key file holds, so that a
// longer file shows); false when there is none.
bool ReadKeyFileHere(std::string& bytes);

// A key file beside the diary in the current folder, or a data file that
// starts as a sealed one's.
bool SealedDiaryHere();

class SealedDiary {
public:
    enum class State {
        Plain,    // no sealed diary: the store reads and writes plain entries
        Open,     // sealed, and the key in use opens it
        Locked,   // sealed, but no key (or another diary's) is in use: nothing reads, nothing saves
        Damaged,  // the data file's header is not a sealed diary's whole
    };

    SealedDiary() = default;
    ~SealedDiary();  // wipes the last entry opened
    SealedDiary(const SealedDiary&) = delete;
    SealedDiary& operator=(const SealedDiary&) = delete;

    // Looks at the data file's first bytes (`size` of them; 0 for an empty
    // file) and whether a key file lies beside it: either makes it sealed.
    void Recognise(const unsigned char* head, std::size_t size, bool keyFileBeside);
    State Current() const { return state; }
    bool IsSealed() const { return state != State::Plain; }

    // The header a new sealed data file starts with.
    void DataHeader(unsigned char out[kSealedDataHeaderBytes]) const;
    // Seals the entry of `header` and `plainText` as index record `ordinal` at
    // `offset` into `frame`.
    bool Seal(std::uint32_t ordinal, std::int64_t offset, const EntryHeader& header,
              const char* plainText, std::size_t textSize, std::vector<unsigned char>& frame);
    // Spoils `record`, read at `position` of the index, when it is no sealed
    // record carrying its own number: it then reads as a damaged entry.
    static void MarkIfMisplaced(IndexRecord& record, std::int32_t position);
    // Bytes of the frame that `record` points at, or 0 when it is no sealed record.
    static std::size_t FrameLength(const IndexRecord& record);
    // Opens the frame read for `record`: on success `header` and `text`
    // (`textBytes` of plain text, valid until the next open) are set; otherwise
    // `header` is all zeros and no text, as a damaged entry reads.
    bool Open(const IndexRecord& record, const char* frame, std::size_t frameSize,
              EntryHeader& header, const char*& text, std::size_t& textBytes);

private:
    State state = State::Plain;
    std::unique_ptr<EntrySealer> sealer;
    std::vector<unsigned char> content;
};

// The longest frame an entry the store reads may have.
constexpr std::size_t kLongestEntryFrame = SealedFrameBytes(kHeaderLength + kMaxReadText);

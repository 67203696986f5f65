// A sealed diary's files as check and repair see them without its key: the
// key file's layout, the data file's header and frames, the index's records.
// Nothing here decrypts.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "sealed/sealed_entry.h"
#include "store/file_handle.h"
#include "tool/inspect/diary_files.h"

// Whether the diary of the current folder is sealed (a key file beside it, or
// a data file that starts as a sealed one's): check and repair then read it so.
bool SealedDiaryToInspect();

enum class KeyFileState { Whole, Missing, Damaged };

// A frame found in the data file by its prefix alone.
struct SealedFrame {
    std::int64_t offset;
    std::uint32_t ordinal;
    std::uint32_t length;  // prefix, body and tag

    // Whether its number can be its own: frames 0 to k - 1, each at least as
    // long as the shortest, lie before frame k.
    bool NumberFitsItsPlace() const
    {
        return (offset - static_cast<std::int64_t>(kSealedDataHeaderBytes)) /
                   static_cast<std::int64_t>(SealedFrameBytes(0)) >=
               std::int64_t{ordinal};
    }
};

struct LoadedSealedDiary {
    std::string error;  // the files cannot be read: nothing else is valid then
    KeyFileState key = KeyFileState::Missing;
    std::string keyFile;  // its bytes, when whole
    FileHandle data;
    std::int64_t dataSize = 0;
    // What is wrong with the data file's first 32 bytes (empty: a sealed
    // diary's header, or an empty file); `idDiffers` when they name another
    // diary than the key file.
    std::string headerDefect;
    bool idDiffers = false;
    bool headerRead = false;  // a sealed diary's header, naming `headerId`
    std::array<unsigned char, kDiaryIdBytes> headerId{};
    std::vector<SealedFrame> frames;  // in file order
    std::vector<StrayBytes> strays;   // the first kListedOfAKind
    std::int64_t strayCount = 0;
    StrayBytes lastStray{0, 0, {}};  // valid when strayCount > 0

    bool indexMissing = false;
    std::int64_t indexSize = 0;
    // The records the program reads (not those of a torn tail at the end,
    // which begin with a zero byte), in order: as many as the data file can
    // hold frames for, the rest only counted (a damaged index may be any size).
    std::vector<SealedIndexFields> records;
    std::int64_t readRecords = 0;
    std::int64_t BeyondFrames() const
    {
        return readRecords - static_cast<std::int64_t>(records.size());
    }

    std::int64_t TornBytes() const { return indexSize % kSealedIndexRecordBytes; }
    std::int64_t RecordCount() const { return indexSize / kSealedIndexRecordBytes; }
    // The frame that starts at `offset`, or nullptr.
    const SealedFrame* FrameAt(std::int64_t offset) const;
    // Whether record k points at a frame found with its number and length.
    const SealedFrame* OwnFrame(std::size_t k) const;
};

// Reads the sealed diary of the current folder (its first bytes only, when
// given), holding the save lock shared while it reads when `pauseSaves`.
LoadedSealedDiary LoadSealedDiary(const DiaryPrefix& prefix = {}, bool pauseSaves = true);

// A sealed diary read as a stream (a backup's archive): the index's bytes
// (empty when `indexMissing`), then `dataSize` bytes of the data file from
// `data`, which need only move forwards. Its key file, which may come later,
// is given with TakeKeyFile.
LoadedSealedDiary LoadStreamedSealedDiary(const std::string& index, bool indexMissing,
                                          DataSource& data, std::int64_t dataSize);
// The key file's bytes, nullptr when there is none.
void TakeKeyFile(LoadedSealedDiary& diary, const std::string* bytes);

// Hands `open` each frame that an index record points at as its own (record
// k, the frame, its bytes), in file order, until it answers false: read from
// `source` (the data file from its first byte, a stream will do), or from the
// diary's file on disk. False when the data file cannot be read.
using FrameOpener =
    std::function<bool(std::size_t k, const SealedFrame& frame, const unsigned char* bytes)>;
bool OpenFramesOf(const LoadedSealedDiary& diary, DataSource& source, const FrameOpener& open);
bool OpenFramesOf(const LoadedSealedDiary& diary, const FrameOpener& open);

// "TARNWLK.DAT: missing ..." or "TARNWLK.DAT: damaged ...": the key file's
// problem, empty when it is whole.
std::string KeyFileProblem(const LoadedSealedDiary& diary);

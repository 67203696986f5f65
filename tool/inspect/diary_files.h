// Both diary files of the current folder as check and repair see them: the
// index read record by record, never whole (a damaged one may be any size), the
// data file scanned for its entries.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <utility>
#include <string>
#include <vector>

#include "store/file_handle.h"
#include "tool/inspect/diary_scan.h"

// Reads the index file's whole records in order, a block at a time; only as
// far as the size it had when opened, whatever the file does meanwhile.
class IndexRecords {
public:
    IndexRecords(std::FILE* file, std::int64_t size);
    // Over records held in memory.
    IndexRecords(const std::string& bytes, std::int64_t size);
    // The next record into `record`; false after the last one or when a read fails.
    bool Next(IndexRecord& record);
    // Passes over the records of all zeros that come next, a block at a time
    // (a damaged index may hold billions of bytes of them); answers how many.
    std::int64_t SkipZeroRecords();
    std::int64_t number = -1;  // of the record given or passed last, from 0
    bool failed = false;

private:
    bool Refill();  // false when no record is left

    std::FILE* file;
    const std::string* heldBytes = nullptr;  // read from these instead, when given
    std::int64_t heldAt = 0;
    std::int64_t left;  // whole records not yet read from the file
    std::vector<unsigned char> block;
    std::size_t held = 0;
    std::size_t used = 0;
};

struct LoadedDiary {
    std::string error;  // set when the files cannot be read: nothing else is then valid
    FileHandle data;
    FileHandle index;
    bool indexMissing = false;
    std::int64_t indexSize = 0;  // bytes of the index file
    // Records the program reads: not those of a torn tail (the records at the
    // end that begin with a zero byte, which no save writes), nor any beyond
    // the 2 GiB of index it can address.
    std::int64_t readRecords = 0;
    // Ascending and once each: the offsets of index records at which a whole
    // header fits inside the data file.
    std::vector<std::int32_t> knownStarts;
    DataScan scan;
    // Where the bytes a save cut off before its record left begin, behind the
    // last indexed entry (store/unindexed_tail.h): the program never shows
    // them and its next save cuts them away. The data file's size when there
    // are none.
    std::int64_t unindexedTail = 0;

    // When the diary was read as a stream (a backup's archive), the only bytes
    // read again are held: the whole index, the headers at the index's
    // offsets where the bytes are no plausible header (and so no entry), and
    // the data file's last bytes.
    bool streamed = false;
    std::string heldIndex;
    std::vector<std::pair<std::int64_t, EntryHeader>> heldHeaders;  // by offset
    std::string heldTail;
    std::int64_t heldTailStart = 0;

    std::int64_t RecordCount() const { return indexSize / kIndexRecordLength; }
    std::int64_t TornBytes() const { return indexSize % kIndexRecordLength; }
    // A fresh pass over the index's records that the program reads.
    IndexRecords Records() const
    {
        return streamed ? IndexRecords(heldIndex, readRecords * kIndexRecordLength)
                        : IndexRecords(index.get(), readRecords * kIndexRecordLength);
    }
    // Bytes [from, from + count) of the data file (of the held ones, when streamed).
    bool ReadData(std::int64_t from, void* bytes, std::size_t count) const;
    // Whether a record points somewhere in [start, end) of the data file.
    bool KnownStartIn(std::int64_t start, std::int64_t end) const;
};

// How much of each file to take: all of it, or the first bytes that a
// snapshot took while the program may be appending (the diary files only grow).
struct DiaryPrefix {
    std::int64_t dataSize = -1;   // -1: the whole file
    std::int64_t indexSize = -1;  // -1: the whole file
};

// Reads both files of the current folder; refuses (in `error`) what is not a
// plain file before any read. With `pauseSaves` it holds the save lock shared
// while it reads (waiting for a save in progress to end), so no save is seen
// halfway; a command that holds the save lock itself reads without.
LoadedDiary LoadDiary(const DiaryPrefix& prefix = {}, bool pauseSaves = true);

// A diary read as a stream: the index's bytes (empty when `indexMissing`),
// then `dataSize` bytes of the data file from `data`, which need only move
// forwards; `data` has been read to the end afterwards.
LoadedDiary LoadStreamedDiary(std::string index, bool indexMissing, DataSource& data,
                              std::int64_t dataSize);

// "TARNWLI.DAT: is a folder, ..." when either diary file exists but is no plain
// file (a folder, a FIFO, a device, or a link to one); empty otherwise. Asks
// without opening: opening a FIFO waits for a writer.
std::string DiaryFilesNotPlain();

// "TARNWLE.DAT: cannot open (No such file or directory)" from the last errno.
std::string CannotOpen(const char* name);

// "C:\\Diary: there is no diary in this folder (no TARNWLE.DAT)": the folder the
// user named with --dir, or the current one, in place of a bare file name.
std::string NoDiaryHere();

// "record 3 at byte 56" or "records 3 to 9 (bytes 56 to 251)", numbered from 1.
std::string RecordsAt(std::int64_t first, std::int64_t count);

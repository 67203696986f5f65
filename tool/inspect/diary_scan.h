// Finds the entries of a data file by their headers alone, without the index:
// the ground both check and repair stand on.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "store/diary_format.h"
#include "tool/inspect/problem_list.h"

// What is wrong with the header at `offset` as the start of a whole entry in a
// data file of `fileSize` bytes; empty when it is plausible.
std::string HeaderDefect(const EntryHeader& header, std::int64_t offset, std::int64_t fileSize);

// What check and repair need of an entry's header, kept small: a diary has
// many entries.
struct FoundEntry {
    std::int64_t offset;
    EntryDate date;
    std::int32_t textLength;
    Mood mood;
    std::int64_t End() const { return offset + kHeaderLength + textLength; }
};

// Bytes [start, end) that are part of no entry.
struct StrayBytes {
    std::int64_t start;
    std::int64_t end;
    std::string why;  // what the header at `start` lacks, when one begins there
};

// An entry whose text, by its own length, runs over the start of another entry
// that the old index knows.
struct Overlap {
    std::int64_t entry;
    std::int64_t next;
};

// Strays and overlaps are kept only as far as they are listed (a damaged file
// may hold millions), and counted in full.
struct DataScan {
    std::int64_t fileSize = 0;
    std::vector<FoundEntry> entries;  // in file order
    std::vector<StrayBytes> strays;   // the first kListedOfAKind
    std::int64_t strayCount = 0;
    StrayBytes lastStray{0, 0, {}};  // valid when strayCount > 0
    std::vector<Overlap> overlaps;   // the first kListedOfAKind
    std::int64_t overlapCount = 0;
    bool readFailed = false;

    // Bytes after the last whole entry that form no entry, as a save cut short
    // leaves them; the store never reads them.
    bool EndsInStrayBytes() const { return strayCount > 0 && lastStray.end == fileSize; }
    // The entry starting at `offset`, or nullptr.
    const FoundEntry* EntryAt(std::int64_t offset) const;
};

// The bytes of a data file from its first onwards: a file, or a stream (a
// backup's archive) that only moves forwards.
class DataSource {
public:
    virtual ~DataSource() = default;
    virtual bool SeekTo(std::int64_t position) = 0;
    // Up to `size` bytes: fewer only at the end or when a read fails.
    virtual std::size_t Read(void* bytes, std::size_t size) = 0;
    virtual bool Failed() const = 0;
};

// Walks the data file from its first byte, entry after entry, and past bytes
// that belong to none up to the next plausible header. `knownStarts` (ascending)
// are places an index points at: a plausible header there is an entry even inside
// another entry's text, so an entry whose length is damaged cannot hide the next.
// Reads in blocks of its own: open the stream unbuffered.
// `size` (when not -1) takes only the file's first bytes, as a snapshot has them.
DataScan ScanDataFile(std::FILE* file, const std::vector<std::int32_t>& knownStarts,
                      std::int64_t size = -1);
// The same over `size` bytes from where `source` stands, which is their start.
DataScan ScanDataFile(DataSource& source, std::int64_t size,
                      const std::vector<std::int32_t>& knownStarts);

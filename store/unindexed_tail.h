// The bytes a save cut off between its text and its index record leaves: at
// most one entry behind the end of the last indexed entry, which no reader
// reaches. The next save cuts them away, so it lands where the index leads
// readers; check notes them, and backup leaves them out, as the one rule here says.
#pragma once

#include <cstdint>
#include <cstring>

#include "store/diary_format.h"
#include "store/record_reach.h"

// The most bytes one save appends to the data file.
constexpr std::int64_t kLongestEntry = kHeaderLength + kMaxReadText;

// Where such bytes start behind `last` (the index's last whole record) in a
// data file of `dataSize` bytes; `dataSize` when there are none, when more
// lies there than one save writes, or when `last` is no record the program
// writes.
inline std::int64_t UnindexedTailStart(const IndexRecord& last, std::int64_t dataSize)
{
    if (last.offset < 0 || last.headerLength != kHeaderLength || last.textLength < 0 ||
        last.textLength > kMaxReadText)
        return dataSize;
    const std::int64_t end = std::int64_t{last.offset} + kHeaderLength + last.textLength;
    return end < dataSize && dataSize - end <= kLongestEntry ? end : dataSize;
}

// Whether `header`, at the record's offset, is the header of the record's own
// entry: the entry mark and the record's lengths.
inline bool IsRecordsOwnHeader(const IndexRecord& record, const EntryHeader& header)
{
    return HasEntryMagic(header.magic) && header.headerLength == record.headerLength &&
           header.textLength == record.textLength;
}

// Whether the `size` bytes behind the last indexed entry are what one save
// cut off leaves: a header or text cut short, zeros or other bytes of a torn
// write, or one whole entry that ends with the file. A whole entry with more
// behind it is an entry saved before, whose record was lost: it stays.
inline bool IsOneCutOffSave(const char* bytes, std::int64_t size)
{
    for (std::int64_t at = 0; at + kHeaderLength <= size; ++at) {
        if (bytes[at] != kEntryMagic[0])
            continue;
        EntryHeader header;
        std::memcpy(&header, bytes + at, sizeof header);
        if (IsPlausibleHeader(header, at, size) &&
            (at > 0 || at + kHeaderLength + header.textLength < size))
            return false;
    }
    return true;
}

// Whether the reader may take bytes at or after `tail` for this record (one
// that points inside the data file of `dataSize` bytes): such bytes stay.
inline bool ReachesInto(const IndexRecord& record, std::int64_t tail, std::int64_t dataSize)
{
    return record.offset >= 0 && record.offset < dataSize &&
           std::int64_t{record.offset} + kHeaderLength + TextBytesAsked(record) > tail;
}

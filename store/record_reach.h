// What of the data file the store's reader takes for an index record: the one
// rule for the reader, for repair (which keeps every record the program shows)
// and for the tests that hold repair to it.
#pragma once

#include <algorithm>
#include <cstdint>

#include "store/diary_format.h"

// Header bytes the reader copies from the entry's start (the rest of the
// header reads as zeros); the text always starts after a full-sized header.
inline std::int32_t HeaderBytesRead(const IndexRecord& record)
{
    return std::clamp<std::int32_t>(record.headerLength, 0, kHeaderLength);
}

// Text bytes the reader asks for; a short file gives fewer.
inline std::int32_t TextBytesAsked(const IndexRecord& record)
{
    return std::clamp<std::int32_t>(record.textLength, 0, kMaxReadText);
}

// Whether the program shows bytes of the data file (of `dataSize` bytes) for
// this record: a whole header's room lies inside the file and the record's
// lengths take some of its bytes (a header read, or text the file still holds).
inline bool ShownByTheProgram(const IndexRecord& record, std::int64_t dataSize)
{
    if (record.offset < 0 || record.offset + std::int64_t{kHeaderLength} > dataSize)
        return false;
    const std::int64_t textRoom = dataSize - record.offset - kHeaderLength;
    return HeaderBytesRead(record) > 0 ||
           std::min<std::int64_t>(TextBytesAsked(record), textRoom) > 0;
}

// The record with the lengths the reader really uses over a data file of
// `dataSize` bytes: the reader shows the same for both, now and after later
// entries are appended. Only for a record ShownByTheProgram.
inline IndexRecord WithLengthsAsRead(IndexRecord record, std::int64_t dataSize)
{
    const std::int64_t textRoom = dataSize - record.offset - kHeaderLength;
    record.headerLength = HeaderBytesRead(record);
    record.textLength =
        static_cast<std::int32_t>(std::min<std::int64_t>(TextBytesAsked(record), textRoom));
    return record;
}

#include "tool/inspect/diary_scan.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "tool/text/number_text.h"
#include "store/stream_buffer.h"
#include "store/stream_position.h"

namespace {

// A file read as DataSource reads, without its virtual calls: check and
// backup scan files, only verify a stream.
class FileSource {
public:
    explicit FileSource(std::FILE* stream) : file(stream) {}
    bool SeekTo(std::int64_t position) { return SeekStreamTo(file, position); }
    std::size_t Read(void* bytes, std::size_t size) { return std::fread(bytes, 1, size, file); }
    bool Failed() const { return std::ferror(file) != 0; }

private:
    std::FILE* file;
};

// Reads the data file forwards in large page-aligned blocks and keeps the
// bytes asked for at hand; going back before the block is not needed.
template <class Source>
class ForwardReader {
public:
    // A page in front of the block takes what is kept across a refill, so the
    // read itself lands at a page start: a read into a buffer just past one
    // copies several times slower.
    explicit ForwardReader(Source& stream) : source(stream), storage(kPage + kBlock)
    {
        if (storage.size() == 0)
            throw std::bad_alloc();
        aligned = storage.data();
        begin = aligned + kPage;
    }

    // Up to `count` (at most a page) bytes from `position`: fewer only at the end of the file.
    const char* At(std::int64_t position, std::size_t& count)
    {
        if (position < start ||
            position + static_cast<std::int64_t>(count) > start + static_cast<std::int64_t>(held)) {
            if (!Refill(position))
                count = 0;
        }
        const std::int64_t available = start + static_cast<std::int64_t>(held) - position;
        count = std::min<std::size_t>(
            count, static_cast<std::size_t>(std::max<std::int64_t>(available, 0)));
        return begin + (position - start);
    }

    bool failed = false;

private:
    static constexpr std::size_t kPage = kPageBytes;
    static constexpr std::size_t kBlock = std::size_t{1} << 20;

    bool Refill(std::int64_t position)
    {
        const std::int64_t heldEnd = start + static_cast<std::int64_t>(held);
        std::size_t keep = 0;
        if (position >= start && position < heldEnd)
            keep = static_cast<std::size_t>(heldEnd - position);
        // What is kept goes just before the page boundary, so the read lands aligned.
        char* kept = aligned + kPage - keep;
        if (keep > 0)
            std::memmove(kept, begin + (position - start), keep);
        begin = kept;
        start = position;
        held = keep;
        const std::int64_t readFrom = position + static_cast<std::int64_t>(keep);
        if (readFrom != filePosition && !source.SeekTo(readFrom)) {
            failed = true;
            return false;
        }
        const std::size_t got = source.Read(aligned + kPage, kBlock);
        if (got < kBlock && source.Failed())
            failed = true;
        filePosition = readFrom + static_cast<std::int64_t>(got);
        held += got;
        return true;
    }

    Source& source;
    AlignedBlock storage;
    char* aligned = nullptr;
    char* begin = nullptr;
    std::int64_t start = 0;
    std::size_t held = 0;
    std::int64_t filePosition = 0;
};

template <class Source>
bool ReadHeaderAt(ForwardReader<Source>& reader, std::int64_t position, EntryHeader& header)
{
    std::size_t count = kHeaderLength;
    const char* bytes = reader.At(position, count);
    if (count == sizeof header) {
        std::memcpy(&header, bytes, sizeof header);  // a fixed size: no call into the runtime
        return true;
    }
    if (count > 0)
        std::memcpy(&header, bytes, count);
    return false;
}

// The next place at or after `from` where a plausible header begins; the file's
// size when there is none.
template <class Source>
std::int64_t NextPlausibleHeader(ForwardReader<Source>& reader, std::int64_t from,
                                 std::int64_t fileSize)
{
    constexpr std::size_t kLook = 4096;
    for (std::int64_t position = from; position < fileSize;) {
        std::size_t count = kLook;
        const char* bytes = reader.At(position, count);
        if (count == 0)
            break;
        const void* found = std::memchr(bytes, 'T', count);
        if (!found) {
            position += static_cast<std::int64_t>(count);
            continue;
        }
        const std::int64_t candidate = position + (static_cast<const char*>(found) - bytes);
        EntryHeader header;
        if (ReadHeaderAt(reader, candidate, header) &&
            IsPlausibleHeader(header, candidate, fileSize))
            return candidate;
        position = candidate + 1;
    }
    return fileSize;
}

template <class Source>
DataScan ScanFrom(Source& source, std::int64_t size, const std::vector<std::int32_t>& knownStarts)
{
    DataScan scan;
    scan.fileSize = size;
    ForwardReader<Source> reader(source);
    scan.entries.reserve(knownStarts.size() + 64);
    auto known = knownStarts.begin();
    std::int64_t position = 0;
    while (position < scan.fileSize) {
        EntryHeader header{};
        const bool whole = ReadHeaderAt(reader, position, header);
        if (!whole || !IsPlausibleHeader(header, position, scan.fileSize)) {
            std::string defect;
            if (HasEntryMagic(header.magic))
                defect = whole ? HeaderDefect(header, position, scan.fileSize)
                               : "an entry header cut short by the end of the file";
            const std::int64_t next = NextPlausibleHeader(reader, position + 1, scan.fileSize);
            scan.lastStray = {position, next, defect};
            if (++scan.strayCount <= kListedOfAKind)
                scan.strays.push_back(scan.lastStray);
            position = next;
            continue;
        }
        scan.entries.push_back({position, header.date, header.textLength, header.mood});
        std::int64_t next = scan.entries.back().End();
        while (known != knownStarts.end() && *known <= position)
            ++known;
        for (; known != knownStarts.end() && *known < next; ++known) {
            EntryHeader inner{};
            if (ReadHeaderAt(reader, *known, inner) &&
                IsPlausibleHeader(inner, *known, scan.fileSize)) {
                if (++scan.overlapCount <= kListedOfAKind)
                    scan.overlaps.push_back({position, *known});
                next = *known;
                break;
            }
        }
        position = next;
    }
    scan.readFailed = reader.failed;
    return scan;
}

}  // namespace

std::string HeaderDefect(const EntryHeader& header, std::int64_t offset, std::int64_t fileSize)
{
    if (!HasEntryMagic(header.magic))
        return "no entry header";
    if (header.headerLength != kHeaderLength)
        return "header length " + WithThousands(header.headerLength) + " (should be 47)";
    if (header.textLength < 0 || header.textLength > kMaxReadText)
        return "text length " + WithThousands(header.textLength) + " out of range (0 to 4,095)";
    if (!DateTextsHaveTheirZeros(header.date))
        return "date texts without their terminating zeros";
    if (!IsEntryDate(header.date))
        return "date texts \"" + DateText(header.date) + "\" are not a date";
    if (!IsEntryTime(header))
        return "time " + std::to_string(header.hour) + ":" + std::to_string(header.minute) + ":" +
               std::to_string(header.second) + " out of range";
    const std::int64_t end = offset + kHeaderLength + header.textLength;
    if (end > fileSize)
        return "its text runs past the end of the file (" +
               CountOf(end - fileSize, "byte", "bytes") + " missing)";
    return {};
}

DataScan ScanDataFile(std::FILE* file, const std::vector<std::int32_t>& knownStarts,
                      std::int64_t size)
{
    std::int64_t fileSize = StreamSize(file);
    if (size >= 0 && fileSize > size)
        fileSize = size;
    if (fileSize < 0 || !SeekStreamTo(file, 0)) {
        DataScan scan;
        scan.readFailed = true;
        return scan;
    }
    FileSource source(file);
    return ScanFrom(source, fileSize, knownStarts);
}

DataScan ScanDataFile(DataSource& source, std::int64_t size,
                      const std::vector<std::int32_t>& knownStarts)
{
    return ScanFrom(source, size, knownStarts);
}

const FoundEntry* DataScan::EntryAt(std::int64_t offset) const
{
    const auto found = std::lower_bound(
        entries.begin(), entries.end(), offset,
        [](const FoundEntry& entry, std::int64_t at) { return entry.offset < at; });
    return found != entries.end() && found->offset == offset ? &*found : nullptr;
}

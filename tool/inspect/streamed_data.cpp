#include "tool/inspect/streamed_data.h"

#include <algorithm>
#include <cstring>

#include "store/unindexed_tail.h"

CapturingStream::CapturingStream(DataSource& source, const std::vector<std::int32_t>& knownStarts,
                                 std::int64_t size)
    : stream(source), starts(knownStarts), fileSize(size)
{}

void CapturingStream::Take(const unsigned char* bytes, std::size_t size)
{
    const std::int64_t end = position + static_cast<std::int64_t>(size);
    // The bytes before these that are still kept, then these.
    const std::int64_t keptFrom = tailStart;
    auto byteAt = [&](std::int64_t at) {
        return at >= position
                   ? bytes[at - position]
                   : static_cast<unsigned char>(tail[static_cast<std::size_t>(at - keptFrom)]);
    };
    // A header whose bytes have all come (the tail keeps more than a header).
    for (; nextStart < starts.size() && starts[nextStart] + std::int64_t{kHeaderLength} <= end;
         ++nextStart) {
        const std::int64_t at = starts[nextStart];
        if (at < keptFrom)
            continue;
        EntryHeader header;
        auto* into = reinterpret_cast<unsigned char*>(&header);
        for (std::size_t i = 0; i < sizeof header; ++i)
            into[i] = byteAt(at + static_cast<std::int64_t>(i));
        // Where a plausible header stands the scan finds an entry: only the others are read again.
        if (!IsPlausibleHeader(header, at, fileSize))
            headers.emplace_back(at, header);
    }
    const auto keep = static_cast<std::size_t>(kLongestEntry);
    if (size >= keep) {
        tail.assign(reinterpret_cast<const char*>(bytes) + size - keep, keep);
    } else {
        tail.append(reinterpret_cast<const char*>(bytes), size);
        if (tail.size() > keep)
            tail.erase(0, tail.size() - keep);
    }
    tailStart = end - static_cast<std::int64_t>(tail.size());
    position = end;
}

std::size_t CapturingStream::Read(void* bytes, std::size_t size)
{
    const auto left = static_cast<std::size_t>(std::max<std::int64_t>(fileSize - position, 0));
    const std::size_t got = stream.Read(bytes, std::min(size, left));
    Take(static_cast<const unsigned char*>(bytes), got);
    return got;
}

bool CapturingStream::SeekTo(std::int64_t target)
{
    if (target < position) {
        failed = true;
        return false;
    }
    unsigned char passed[16384];
    while (position < target) {
        const auto step = static_cast<std::size_t>(
            std::min<std::int64_t>(target - position, static_cast<std::int64_t>(sizeof passed)));
        if (Read(passed, step) != step) {
            failed = true;
            return false;
        }
    }
    return true;
}

bool CapturingStream::Finish() { return SeekTo(fileSize) && !Failed(); }

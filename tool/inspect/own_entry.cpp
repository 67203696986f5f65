#include "tool/inspect/own_entry.h"

#include <algorithm>
#include <iterator>

#include "store/stream_position.h"
#include "tool/text/number_text.h"

OwnEntries::OwnEntries(const LoadedDiary& loaded)
    : diary(loaded), firstRecordAt(loaded.knownStarts.size(), -1)
{}

void OwnEntries::Restart() { std::fill(firstRecordAt.begin(), firstRecordAt.end(), -1); }

std::string OwnEntries::WhyNotOwn(std::int64_t number, const IndexRecord& record)
{
    const std::string at = "byte " + WithThousands(record.offset);
    const auto& starts = diary.knownStarts;
    const auto start = std::lower_bound(starts.begin(), starts.end(), record.offset);
    if (start != starts.end() && *start == record.offset) {
        std::int64_t& first = firstRecordAt[static_cast<std::size_t>(start - starts.begin())];
        if (first >= 0)
            return "record " + WithThousands(first + 1) + " points at " + at + " already";
        first = number;
    }
    const DataScan& scan = diary.scan;
    if (scan.EntryAt(record.offset))
        return {};

    EntryHeader header{};
    const bool read = diary.ReadData(record.offset, &header, sizeof header);
    const bool mark = read && HasEntryMagic(header.magic);
    const bool date = read && IsEntryDate(header.date);
    if (!mark && !date)
        return "the bytes at " + at + " hold neither the entry mark nor a date";
    if (mark && date)
        return {};
    // The entry that starts last before the offset: whole, and the offset inside it.
    const auto after = std::upper_bound(
        scan.entries.begin(), scan.entries.end(), record.offset,
        [](std::int64_t offset, const FoundEntry& entry) { return offset < entry.offset; });
    if (after != scan.entries.begin() && record.offset < std::prev(after)->End())
        return at + " lies inside the entry at byte " + WithThousands(std::prev(after)->offset);
    return {};
}

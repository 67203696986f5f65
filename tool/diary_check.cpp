#include "tool/diary_check.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "tool/diary_files.h"
#include "tool/number_text.h"
#include "store/stream_position.h"

namespace {

constexpr std::size_t kNotIndexed = static_cast<std::size_t>(-1);

std::string At(std::int64_t offset) { return "byte " + WithThousands(offset); }

std::string Span(std::int64_t start, std::int64_t end)
{
    return "bytes " + WithThousands(start) + " to " + WithThousands(end - 1) + " (" +
           CountOf(end - start, "byte", "bytes") + ")";
}

void CheckDataFile(const LoadedDiary& diary, std::vector<std::string>& problems)
{
    const std::string data = std::string(kDataFile) + ": ";
    for (const StrayBytes& stray : diary.scan.strays) {
        std::string line = data + Span(stray.start, stray.end) + " belong to no entry";
        if (!stray.why.empty())
            line += " (the header at " + At(stray.start) + ": " + stray.why + ")";
        problems.push_back(line);
    }
    for (const Overlap& overlap : diary.scan.overlaps)
        problems.push_back(data + "the text of the entry at " + At(overlap.entry) +
                           " runs into the entry at " + At(overlap.next));
    for (const FoundEntry& entry : diary.scan.entries) {
        if (entry.mood < -2 || entry.mood > 2)
            problems.push_back(data + "the entry at " + At(entry.offset) + " has mood " +
                               std::to_string(entry.mood) + " (moods are -2 to +2)");
    }
}

// Where in the scan the entry at `offset` is, or kNotIndexed; `guess` first,
// since in a sound diary record k is entry k.
std::size_t FindEntry(const std::vector<FoundEntry>& entries, std::int64_t offset,
                      std::size_t guess)
{
    if (guess < entries.size() && entries[guess].offset == offset)
        return guess;
    const auto found = std::lower_bound(
        entries.begin(), entries.end(), offset,
        [](const FoundEntry& entry, std::int64_t at) { return entry.offset < at; });
    if (found == entries.end() || found->offset != offset)
        return kNotIndexed;
    return static_cast<std::size_t>(found - entries.begin());
}

std::string WhyNoEntryAt(const LoadedDiary& diary, std::int64_t offset)
{
    EntryHeader header{};
    if (!SeekStreamTo(diary.data.get(), offset) ||
        std::fread(&header, 1, sizeof header, diary.data.get()) != sizeof header)
        return "the data file ends inside its header";
    const std::string defect = HeaderDefect(header, offset, diary.scan.fileSize);
    return defect.empty() ? "it lies inside another entry" : defect;
}

void CheckRecord(const LoadedDiary& diary, std::size_t k, std::vector<std::size_t>& recordOfEntry,
                 std::size_t& lastEntry, std::vector<std::string>& problems)
{
    const IndexRecord record = diary.Record(k);
    // Made only for a record with a problem: most records have none.
    auto where = [k] {
        return std::string(kIndexFile) + ": record " +
               WithThousands(static_cast<std::int64_t>(k) + 1) + " at " +
               At(static_cast<std::int64_t>(k) * kIndexRecordLength) + ": ";
    };
    if (record.headerLength != kHeaderLength)
        problems.push_back(where() + "header length " + WithThousands(record.headerLength) +
                           " (should be 47)");
    if (record.textLength < 0 || record.textLength > kMaxReadText)
        problems.push_back(where() + "text length " + WithThousands(record.textLength) +
                           " out of range (0 to 4,095)");
    if (!DateTextsHaveTheirZeros(record.date))
        problems.push_back(where() + "date texts without their terminating zeros");

    if (record.offset == -1) {
        problems.push_back(where() + "offset -1: it points at no entry");
        return;
    }
    if (record.offset < 0 || record.offset + std::int64_t{kHeaderLength} > diary.scan.fileSize) {
        problems.push_back(where() + "offset " + WithThousands(record.offset) +
                           " lies outside the data file (" +
                           CountOf(diary.scan.fileSize, "byte", "bytes") + ")");
        return;
    }
    const std::size_t entry = FindEntry(diary.scan.entries, record.offset, k);
    if (entry == kNotIndexed) {
        problems.push_back(where() + "no whole entry at " + At(record.offset) +
                           " of the data file (" + WhyNoEntryAt(diary, record.offset) + ")");
        return;
    }
    const FoundEntry& header = diary.scan.entries[entry];
    if (std::memcmp(&record.date, &header.date, sizeof record.date) != 0)
        problems.push_back(where() + "date " + DateText(record.date) +
                           " differs from the entry's " + DateText(header.date));
    if (record.textLength != header.textLength)
        problems.push_back(where() + "text length " + WithThousands(record.textLength) +
                           " differs from the entry's " + WithThousands(header.textLength));
    if (recordOfEntry[entry] != kNotIndexed) {
        problems.push_back(where() + "points at the same entry as record " +
                           WithThousands(static_cast<std::int64_t>(recordOfEntry[entry]) + 1));
        return;
    }
    if (lastEntry != kNotIndexed && entry < lastEntry)
        problems.push_back(where() + "out of order: its entry at " + At(record.offset) +
                           " comes before the one of the record above");
    recordOfEntry[entry] = k;
    lastEntry = entry;
}

void CheckUnindexed(const LoadedDiary& diary, const std::vector<std::size_t>& recordOfEntry,
                    std::vector<std::string>& problems)
{
    const auto& entries = diary.scan.entries;
    for (std::size_t first = 0; first < entries.size();) {
        if (recordOfEntry[first] != kNotIndexed) {
            ++first;
            continue;
        }
        std::size_t last = first;
        while (last + 1 < entries.size() && recordOfEntry[last + 1] == kNotIndexed)
            ++last;
        const std::string data = std::string(kDataFile) + ": ";
        if (first == last)
            problems.push_back(data + "the entry at " + At(entries[first].offset) +
                               " is not in the index");
        else
            problems.push_back(
                data + CountOf(static_cast<std::int64_t>(last - first + 1), "entry", "entries") +
                " from " + At(entries[first].offset) + " to " + At(entries[last].offset) +
                " are not in the index");
        first = last + 1;
    }
}

void CheckIndexFile(const LoadedDiary& diary, std::vector<std::string>& problems)
{
    if (diary.indexMissing) {
        problems.push_back(std::string(kIndexFile) +
                           ": missing (the program shows an empty diary)");
    } else if (const std::size_t torn = diary.index.size() % kIndexRecordLength) {
        problems.push_back(std::string(kIndexFile) +
                           ": not a multiple of 28 bytes (cut record at " +
                           At(static_cast<std::int64_t>(diary.index.size() - torn)) + ")");
    }
    std::vector<std::size_t> recordOfEntry(diary.scan.entries.size(), kNotIndexed);
    std::size_t lastEntry = kNotIndexed;
    for (std::size_t k = 0; k < diary.RecordCount(); ++k)
        CheckRecord(diary, k, recordOfEntry, lastEntry, problems);
    CheckUnindexed(diary, recordOfEntry, problems);
}

void CheckSettingsFile(std::vector<std::string>& problems)
{
    std::error_code error;
    const auto size = std::filesystem::file_size(kSettingsFileName, error);
    if (!error && size != 49)
        problems.push_back(std::string(kSettingsFileName) + ": " +
                           CountOf(static_cast<std::int64_t>(size), "byte", "bytes") +
                           ", should be 49");
}

}  // namespace

std::string CheckReport::Summary() const
{
    const std::string count = CountOf(entries, "entry", "entries");
    if (problems.empty())
        return count + ", no problems";
    return count + ", " +
           CountOf(static_cast<std::int64_t>(problems.size()), "problem", "problems");
}

CheckReport CheckDiary()
{
    CheckReport report;
    const LoadedDiary diary = LoadDiary();
    if (!diary.error.empty()) {
        report.error = diary.error;
        return report;
    }
    report.entries = static_cast<std::int64_t>(diary.scan.entries.size());
    CheckDataFile(diary, report.problems);
    CheckIndexFile(diary, report.problems);
    CheckSettingsFile(report.problems);
    return report;
}

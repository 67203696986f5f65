#include "tool/inspect/diary_check.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "store/mood.h"
#include "tool/inspect/diary_files.h"
#include "tool/inspect/own_entry.h"
#include "store/record_reach.h"
#include "tool/text/number_text.h"
#include "tool/inspect/problem_list.h"
#include "tool/inspect/sealed_check.h"
#include "tool/inspect/sealed_files.h"
#include "tool/inspect/walk_stop.h"
#include "store/stream_position.h"

namespace {

constexpr std::size_t kNotIndexed = static_cast<std::size_t>(-1);

// The kinds of problem, each listed up to kListedOfAKind times.
constexpr const char* kStrayBytes = "stretches of bytes that belong to no entry";
constexpr const char* kOverlaps = "entries whose text runs into another entry";
constexpr const char* kBadMoods = "entries with a mood out of range";
constexpr const char* kZeroRecords = "stretches of records of all zeros";
constexpr const char* kBadLengths = "records with damaged lengths";
constexpr const char* kBadDates = "records with damaged date texts";
constexpr const char* kNowhere = "records that point at no entry";
constexpr const char* kDamagedHeaders = "records at a damaged entry header";
constexpr const char* kDiffering = "records that differ from their entry";
constexpr const char* kDoubles = "records pointing at an entry another record points at";
constexpr const char* kOutOfOrder = "records out of order";
constexpr const char* kUnindexed = "stretches of entries that are not in the index";

std::string At(std::int64_t offset) { return "byte " + WithThousands(offset); }

std::string Span(std::int64_t start, std::int64_t end)
{
    return "bytes " + WithThousands(start) + " to " + WithThousands(end - 1) + " (" +
           CountOf(end - start, "byte", "bytes") + ")";
}

std::string StrayLine(const StrayBytes& stray)
{
    std::string line =
        std::string(kDataFile) + ": " + Span(stray.start, stray.end) + " belong to no entry";
    if (!stray.why.empty())
        line += " (the header at " + At(stray.start) + ": " + stray.why + ")";
    return line;
}

void CheckDataFile(const LoadedDiary& diary, ProblemList& problems, std::vector<std::string>& notes)
{
    const DataScan& scan = diary.scan;
    const std::int64_t tail = diary.unindexedTail;
    if (tail < scan.fileSize) {
        notes.push_back(std::string(kDataFile) + ": " + Span(tail, scan.fileSize) +
                        " after the last indexed entry are what a save cut off before its index "
                        "record leaves; the program never shows them, and its next save cuts "
                        "them away");
    }
    // Otherwise bytes after the last whole entry that no record reaches are
    // still what a save cut short may leave; the store never reads them.
    const bool tornTail = tail == scan.fileSize && scan.EndsInStrayBytes() &&
                          !diary.KnownStartIn(scan.lastStray.start, scan.lastStray.end);
    std::size_t listed = scan.strays.size();
    std::int64_t unlisted = scan.strayCount - static_cast<std::int64_t>(listed);
    if (tornTail) {
        notes.push_back(std::string(kDataFile) + ": " +
                        Span(scan.lastStray.start, scan.lastStray.end) +
                        " after the last whole entry form no entry, as a save cut short leaves "
                        "them; the program never reads them");
    }
    // The stray bytes noted above are no problem: at most the last stretch.
    if (tornTail || (scan.strayCount > 0 && scan.lastStray.start >= tail)) {
        if (unlisted > 0)
            --unlisted;
        else
            --listed;
    }
    for (std::size_t i = 0; i < listed; ++i)
        problems.Add(kStrayBytes, [&] { return StrayLine(scan.strays[i]); });
    problems.AddUnlisted(kStrayBytes, unlisted);

    const std::string data = std::string(kDataFile) + ": ";
    for (const Overlap& overlap : scan.overlaps)
        problems.Add(kOverlaps, [&] {
            return data + "the text of the entry at " + At(overlap.entry) +
                   " runs into the entry at " + At(overlap.next);
        });
    problems.AddUnlisted(kOverlaps,
                         scan.overlapCount - static_cast<std::int64_t>(scan.overlaps.size()));
    for (const FoundEntry& entry : scan.entries) {
        if (entry.offset >= tail)
            break;
        if (!FindMoodFace(entry.mood))
            problems.Add(kBadMoods, [&] {
                return data + "the entry at " + At(entry.offset) + " has mood " +
                       std::to_string(entry.mood) + " (moods are -2 to +2)";
            });
    }
}

// The entries of the scan that stand before the bytes a cut-off save left.
std::size_t EntriesBeforeTail(const LoadedDiary& diary)
{
    const auto& entries = diary.scan.entries;
    std::size_t count = entries.size();
    while (count > 0 && entries[count - 1].offset >= diary.unindexedTail)
        --count;
    return count;
}

// Where in the scan the entry at `offset` is, or kNotIndexed; `guess` first,
// since in a sound diary record k is entry k.
std::size_t FindEntry(const std::vector<FoundEntry>& entries, std::int64_t offset,
                      std::int64_t guess)
{
    const auto at = static_cast<std::size_t>(guess);
    if (at < entries.size() && entries[at].offset == offset)
        return at;
    const auto found = std::lower_bound(
        entries.begin(), entries.end(), offset,
        [](const FoundEntry& entry, std::int64_t start) { return entry.offset < start; });
    if (found == entries.end() || found->offset != offset)
        return kNotIndexed;
    return static_cast<std::size_t>(found - entries.begin());
}

std::string WhyNoEntryAt(const LoadedDiary& diary, std::int64_t offset)
{
    EntryHeader header{};
    if (!diary.ReadData(offset, &header, sizeof header))
        return "the data file ends inside its header";
    const std::string defect = HeaderDefect(header, offset, diary.scan.fileSize);
    return defect.empty() ? "it lies inside another entry" : defect;
}

class RecordChecker {
public:
    RecordChecker(const LoadedDiary& loaded, ProblemList& list)
        : diary(loaded),
          problems(list),
          own(loaded),
          recordOfEntry(loaded.scan.entries.size(), kNotIndexed)
    {}

    void Check(std::int64_t k, const IndexRecord& record);
    void CheckUnindexed();

private:
    const LoadedDiary& diary;
    ProblemList& problems;
    OwnEntries own;  // in step with repair, which drops the records that show none
    std::vector<std::size_t> recordOfEntry;
    std::size_t lastEntry = kNotIndexed;
};

void RecordChecker::Check(std::int64_t k, const IndexRecord& record)
{
    // Made only for a record with a problem that is listed: most records have none.
    auto where = [k] {
        return std::string(kIndexFile) + ": record " + WithThousands(k + 1) + " at " +
               At(k * kIndexRecordLength) + ": ";
    };
    if (record.headerLength != kHeaderLength)
        problems.Add(kBadLengths, [&] {
            return where() + "header length " + WithThousands(record.headerLength) +
                   " (should be 47)";
        });
    if (record.textLength < 0 || record.textLength > kMaxReadText)
        problems.Add(kBadLengths, [&] {
            return where() + "text length " + WithThousands(record.textLength) +
                   " out of range (0 to 4,095)";
        });
    if (!DateTextsHaveTheirZeros(record.date))
        problems.Add(kBadDates,
                     [&] { return where() + "date texts without their terminating zeros"; });

    if (record.offset == -1) {
        problems.Add(kNowhere, [&] { return where() + "offset -1: it points at no entry"; });
        return;
    }
    const std::int64_t fileSize = diary.scan.fileSize;
    const bool shown = ShownByTheProgram(record, fileSize);
    const std::string notOwn = shown ? own.WhyNotOwn(k, record) : std::string();
    if (record.offset < 0 || record.offset + std::int64_t{kHeaderLength} > fileSize) {
        problems.Add(kNowhere, [&] {
            return where() + "offset " + WithThousands(record.offset) +
                   " lies outside the data file (" + CountOf(fileSize, "byte", "bytes") + ")";
        });
        return;
    }
    const std::size_t entry = FindEntry(diary.scan.entries, record.offset, k);
    if (entry == kNotIndexed) {
        problems.Add(kDamagedHeaders, [&] {
            const std::string verdict =
                !shown ? ""
                : notOwn.empty()
                    ? "; the program still shows it, and repair keeps it"
                    : "; repair drops it: it shows no entry of its own (" + notOwn + ")";
            return where() + "no whole entry at " + At(record.offset) + " of the data file (" +
                   WhyNoEntryAt(diary, record.offset) + ")" + verdict;
        });
        return;
    }
    const FoundEntry& header = diary.scan.entries[entry];
    if (std::memcmp(&record.date, &header.date, sizeof record.date) != 0)
        problems.Add(kDiffering, [&] {
            return where() + "date " + DateText(record.date) + " differs from the entry's " +
                   DateText(header.date);
        });
    if (record.textLength != header.textLength)
        problems.Add(kDiffering, [&] {
            return where() + "text length " + WithThousands(record.textLength) +
                   " differs from the entry's " + WithThousands(header.textLength);
        });
    if (recordOfEntry[entry] != kNotIndexed) {
        problems.Add(kDoubles, [&] {
            return where() + "points at the same entry as record " +
                   WithThousands(static_cast<std::int64_t>(recordOfEntry[entry]) + 1) +
                   (notOwn.empty() ? "" : "; repair drops it");
        });
        return;
    }
    if (lastEntry != kNotIndexed && entry < lastEntry)
        problems.Add(kOutOfOrder, [&] {
            return where() + "out of order: its entry at " + At(record.offset) +
                   " comes before the one of the record above";
        });
    recordOfEntry[entry] = static_cast<std::size_t>(k);
    lastEntry = entry;
}

void RecordChecker::CheckUnindexed()
{
    const auto& entries = diary.scan.entries;
    const std::size_t before = EntriesBeforeTail(diary);
    for (std::size_t first = 0; first < before;) {
        if (recordOfEntry[first] != kNotIndexed) {
            ++first;
            continue;
        }
        std::size_t last = first;
        while (last + 1 < before && recordOfEntry[last + 1] == kNotIndexed)
            ++last;
        problems.Add(kUnindexed, [&] {
            const std::string data = std::string(kDataFile) + ": ";
            if (first == last)
                return data + "the entry at " + At(entries[first].offset) + " is not in the index";
            return data + CountOf(static_cast<std::int64_t>(last - first + 1), "entry", "entries") +
                   " from " + At(entries[first].offset) + " to " + At(entries[last].offset) +
                   " are not in the index";
        });
        first = last + 1;
    }
}

std::string CheckIndexFile(const LoadedDiary& diary, ProblemList& problems, WalkStop& walk)
{
    if (diary.indexMissing) {
        problems.Add("missing index files", [] {
            return std::string(kIndexFile) + ": missing (the program shows an empty diary)";
        });
    } else if (const std::int64_t torn = diary.TornBytes()) {
        problems.Add("cut records", [&] {
            return std::string(kIndexFile) + ": not a multiple of 28 bytes (cut record at " +
                   At(diary.indexSize - torn) + ")";
        });
    }
    RecordChecker checker(diary, problems);
    IndexRecords records = diary.Records();
    for (IndexRecord record;;) {
        const std::int64_t first = records.number + 1;
        if (const std::int64_t zeros = records.SkipZeroRecords()) {
            problems.Add(kZeroRecords, [&] {
                return std::string(kIndexFile) + ": " + RecordsAt(first, zeros) +
                       (zeros == 1 ? " is" : " are") +
                       " all zeros, as a save cut short may leave them (the program shows no "
                       "entry for them)";
            });
        }
        if (!records.Next(record) || walk.Step())
            break;
        checker.Check(records.number, record);
    }
    if (walk.Stopped())
        return {};
    if (records.failed)
        return std::string(kIndexFile) + ": cannot read it";
    if (const std::int64_t unread = diary.RecordCount() - diary.readRecords) {
        problems.Add("torn tails", [&] {
            return std::string(kIndexFile) + ": " + RecordsAt(diary.readRecords, unread) +
                   " at the end " + (unread == 1 ? "begins" : "begin") +
                   " with a zero byte, as a save cut short leaves them (or lie beyond the 2 GiB "
                   "of index the program reads): the program does not read them";
        });
    }
    checker.CheckUnindexed();
    return {};
}

}  // namespace

void CheckSettingsSize(std::int64_t size, ProblemList& problems)
{
    if (size >= 0 && size != 49)
        problems.Add("settings files of the wrong size", [&] {
            return std::string(kSettingsFileName) + ": " + CountOf(size, "byte", "bytes") +
                   ", should be 49";
        });
}

std::int64_t SettingsFileSize()
{
    std::error_code error;
    const auto size = std::filesystem::file_size(kSettingsFileName, error);
    return error ? -1 : static_cast<std::int64_t>(size);
}

std::string CheckReport::Summary() const
{
    std::string summary = CountOf(entries, "entry", "entries") + ", " +
                          (problemCount == 0 ? std::string("no problems")
                                             : CountOf(problemCount, "problem", "problems"));
    if (!notes.empty())
        summary += ", " + CountOf(static_cast<std::int64_t>(notes.size()), "note", "notes");
    return summary;
}

CheckReport StoppedCheck()
{
    CheckReport report;
    report.stopped = true;
    report.error = "cancelled before the check's end";
    return report;
}

CheckReport CheckDiary(const DiaryPrefix& prefix, const std::atomic<bool>* stop)
{
    if (SealedDiaryToInspect())
        return CheckSealedDiary(prefix, stop);
    return CheckLoadedDiary(LoadDiary(prefix), SettingsFileSize(), stop);
}

CheckReport CheckLoadedDiary(const LoadedDiary& diary, std::int64_t settingsSize,
                             const std::atomic<bool>* stop)
{
    CheckReport report;
    if (!diary.error.empty()) {
        report.error = diary.error;
        return report;
    }
    report.entries = static_cast<std::int64_t>(EntriesBeforeTail(diary));
    ProblemList problems;
    CheckDataFile(diary, problems, report.notes);
    WalkStop walk(stop);
    report.error = CheckIndexFile(diary, problems, walk);
    if (walk.Stopped())
        return StoppedCheck();
    CheckSettingsSize(settingsSize, problems);
    report.problems = problems.Lines();
    report.problemCount = problems.Count();
    return report;
}

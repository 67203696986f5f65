#include "tool/index_repair.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "store/diary_lock.h"
#include "tool/diary_files.h"
#include "tool/file_replace.h"
#include "tool/number_text.h"
#include "tool/tool_messages.h"

namespace {

constexpr const char* kDataBackup = "TARNWLE.BAK";
constexpr const char* kIndexBackup = "TARNWLI.BAK";

IndexRecord RecordFor(const FoundEntry& entry)
{
    IndexRecord record{};
    record.date = entry.date;
    record.headerLength = kHeaderLength;
    record.textLength = entry.textLength;
    record.offset = static_cast<std::int32_t>(entry.offset);
    return record;
}

// An index record holds a 32-bit offset: an entry further out cannot be reached.
bool Reachable(const FoundEntry& entry) { return entry.offset <= INT32_MAX; }

// Whether the index already is the one a repair would write; asked before
// building anything, since a sound diary is the usual case.
bool IndexIsAsRebuilt(const DataScan& scan, const std::vector<unsigned char>& index)
{
    if (index.size() != scan.entries.size() * kIndexRecordLength)
        return false;
    const unsigned char* at = index.data();
    for (const FoundEntry& entry : scan.entries) {
        const IndexRecord record = RecordFor(entry);
        if (!Reachable(entry) || std::memcmp(at, &record, sizeof record) != 0)
            return false;
        at += sizeof record;
    }
    return true;
}

std::vector<unsigned char> BuildIndex(const DataScan& scan, std::int64_t& beyondReach)
{
    std::vector<unsigned char> index(scan.entries.size() * kIndexRecordLength);
    std::size_t filled = 0;
    for (const FoundEntry& entry : scan.entries) {
        if (!Reachable(entry)) {
            ++beyondReach;
            continue;
        }
        const IndexRecord record = RecordFor(entry);
        std::memcpy(index.data() + filled, &record, sizeof record);
        filled += sizeof record;
    }
    index.resize(filled);
    return index;
}

// How many entries of the new index the old one already reached whole.
std::int64_t EntriesTheOldIndexReaches(const LoadedDiary& diary)
{
    std::vector<std::int64_t> reached;
    for (std::size_t k = 0; k < diary.RecordCount(); ++k)
        reached.push_back(diary.Record(k).offset);
    std::sort(reached.begin(), reached.end());
    std::int64_t count = 0;
    for (const FoundEntry& entry : diary.scan.entries)
        count += std::binary_search(reached.begin(), reached.end(), entry.offset) ? 1 : 0;
    return count;
}

void ReportSkipped(const DataScan& scan, std::FILE* out)
{
    for (const StrayBytes& stray : scan.strays) {
        std::fprintf(out, "Skipping bytes %s to %s of %s (%s): they belong to no entry%s%s%s\n",
                     WithThousands(stray.start).c_str(), WithThousands(stray.end - 1).c_str(),
                     kDataFile, CountOf(stray.end - stray.start, "byte", "bytes").c_str(),
                     stray.why.empty() ? "" : " (", stray.why.c_str(),
                     stray.why.empty() ? "" : ")");
    }
    for (const Overlap& overlap : scan.overlaps)
        std::fprintf(out,
                     "Keeping the entry at byte %s, whose text runs into the entry at byte %s\n",
                     WithThousands(overlap.entry).c_str(), WithThousands(overlap.next).c_str());
}

bool Exists(const char* name)
{
    std::error_code error;
    return std::filesystem::exists(name, error);
}

std::string BackUp(bool indexPresent, std::FILE* out)
{
    std::string failure = CopyFileReplacing(kDataFile, kDataBackup);
    if (failure.empty() && indexPresent)
        failure = CopyFileReplacing(kIndexFile, kIndexBackup);
    if (failure.empty())
        std::fprintf(out, "Backed up %s to %s%s\n", kDataFile, kDataBackup,
                     indexPresent ? " and TARNWLI.DAT to TARNWLI.BAK"
                                  : " (there was no TARNWLI.DAT to back up)");
    return failure;
}

}  // namespace

int RepairIndex(const RepairOptions& options, std::FILE* out, std::FILE* err)
{
    // Held from before the files are read: a save meanwhile would be left out.
    std::optional<DiaryReplacement> replacing;
    if (options.write && replacing.emplace(kDataFile).InUse()) {
        std::fprintf(err, "%s\n", kDiaryInUse);
        return 2;
    }
    const LoadedDiary diary = LoadDiary();
    if (!diary.error.empty()) {
        WriteError(err, diary.error);
        return 2;
    }
    ReportSkipped(diary.scan, out);
    if (!diary.indexMissing && IndexIsAsRebuilt(diary.scan, diary.index)) {
        std::fprintf(
            out, "%s is sound: %s, nothing to repair\n", kIndexFile,
            CountOf(static_cast<std::int64_t>(diary.scan.entries.size()), "entry", "entries")
                .c_str());
        return 0;
    }
    std::int64_t beyondReach = 0;
    const std::vector<unsigned char> index = BuildIndex(diary.scan, beyondReach);
    const auto records = static_cast<std::int64_t>(index.size() / kIndexRecordLength);
    if (beyondReach > 0)
        std::fprintf(out, "Leaving out %s beyond 2 GiB, where an index record cannot point\n",
                     CountOf(beyondReach, "entry", "entries").c_str());
    const std::int64_t reached = EntriesTheOldIndexReaches(diary);
    if (diary.indexMissing)
        std::fprintf(out, "%s is missing\n", kIndexFile);
    else
        std::fprintf(
            out, "%s now: %s, of which %s reach a whole entry\n", kIndexFile,
            CountOf(static_cast<std::int64_t>(diary.RecordCount()), "record", "records").c_str(),
            WithThousands(reached).c_str());
    std::fprintf(out, "The new %s: %s, one for every entry found (%s back)\n", kIndexFile,
                 CountOf(records, "record", "records").c_str(),
                 CountOf(records - reached, "entry", "entries").c_str());

    if (!options.write) {
        std::fprintf(
            out, "Dry run: nothing was changed. Run \"repair --write\" to write the new index.\n");
        return 0;
    }
    if (!options.force && (Exists(kDataBackup) || Exists(kIndexBackup))) {
        WriteError(err, std::string(Exists(kDataBackup) ? kDataBackup : kIndexBackup) +
                            ": a backup from an earlier repair is in the way (move it away, or "
                            "use --force to overwrite it)");
        return 1;
    }
    std::string failure = BackUp(!diary.indexMissing, out);
    if (failure.empty()) {
        failure = WriteReplacing(kIndexFile, [&](std::FILE* file) {
            return index.empty() ||
                   std::fwrite(index.data(), 1, index.size(), file) == index.size();
        });
    }
    if (!failure.empty()) {
        WriteError(err, failure);
        return 2;
    }
    std::fprintf(out, "Wrote %s: %s\n", kIndexFile, CountOf(records, "record", "records").c_str());
    return 0;
}

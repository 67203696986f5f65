#include "tool/inspect/index_repair.h"

#include <climits>
#include <cstring>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "store/diary_lock.h"
#include "store/record_reach.h"
#include "tool/inspect/diary_files.h"
#include "tool/inspect/own_entry.h"
#include "tool/files/file_replace.h"
#include "tool/text/number_text.h"
#include "tool/inspect/problem_list.h"
#include "tool/inspect/sealed_files.h"
#include "tool/inspect/sealed_repair.h"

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

std::string WhyDropped(const IndexRecord& record, std::int64_t dataSize)
{
    if (record.offset == -1)
        return "offset -1 points at no entry";
    if (record.offset < 0 || record.offset + std::int64_t{kHeaderLength} > dataSize)
        return "offset " + WithThousands(record.offset) + " lies outside " + kDataFile + " (" +
               CountOf(dataSize, "byte", "bytes") + ")";
    return "its lengths take no byte of " + std::string(kDataFile);
}

// What the new index makes of an old record: every record the program shows
// an entry of its own for stays, with the lengths the reader takes (whatever
// the header there says), so a walk shows it byte for byte as before. Only the
// date texts, which the reader never uses, are set: from a whole header at its
// offset, or to marks when they begin with a zero byte. Otherwise `why` says
// why it goes.
bool Keep(std::int64_t number, const IndexRecord& old, const DataScan& scan, OwnEntries& own,
          IndexRecord& kept, std::string& why)
{
    if (!ShownByTheProgram(old, scan.fileSize)) {
        why = WhyDropped(old, scan.fileSize);
        return false;
    }
    why = own.WhyNotOwn(number, old);
    if (!why.empty()) {
        why = "it shows no entry of its own (" + why + ")";
        return false;
    }
    kept = WithLengthsAsRead(old, scan.fileSize);
    if (const FoundEntry* entry = scan.EntryAt(old.offset)) {
        kept.date = entry->date;
    } else if (kept.date.weekday[0] == '\0') {
        // Readers take records at the end that begin with a zero byte for a torn
        // tail: this one must never be taken for one.
        kept.date = EntryDate{"???", "???", "??", "????"};
    }
    return true;
}

std::string RecordAt(std::int64_t k) { return RecordsAt(k, 1) + " of " + kIndexFile; }

// The old index against the scan, in one pass: what the new one keeps, drops
// and brings back.
struct RepairPlan {
    std::int64_t kept = 0;
    std::int64_t changed = 0;  // kept with other bytes than before
    std::int64_t dropped = 0;
    std::vector<bool> reached;  // by a kept record, for each entry of the scan
    std::int64_t broughtBack = 0;
    std::int64_t beyondReach = 0;
    bool failed = false;

    std::int64_t NewRecords() const { return kept + broughtBack; }
};

RepairPlan PlanRepair(const LoadedDiary& diary, OwnEntries& own, ProblemList& said)
{
    const DataScan& scan = diary.scan;
    RepairPlan plan;
    plan.reached.assign(scan.entries.size(), false);
    IndexRecords records = diary.Records();
    for (IndexRecord old;;) {
        const std::int64_t first = records.number + 1;
        if (const std::int64_t zeros = records.SkipZeroRecords()) {
            plan.dropped += zeros;
            said.Add("stretches of records dropped", [&] {
                return "Dropping " + RecordsAt(first, zeros) + " of " + kIndexFile +
                       ": all zeros, as a save cut short may leave them";
            });
        }
        if (!records.Next(old))
            break;
        IndexRecord kept;
        std::string why;
        if (!Keep(records.number, old, scan, own, kept, why)) {
            ++plan.dropped;
            said.Add("stretches of records dropped",
                     [&] { return "Dropping " + RecordAt(records.number) + ": " + why; });
            continue;
        }
        ++plan.kept;
        if (std::memcmp(&kept, &old, sizeof kept) != 0)
            ++plan.changed;
        if (const FoundEntry* entry = scan.EntryAt(old.offset)) {
            plan.reached[static_cast<std::size_t>(entry - scan.entries.data())] = true;
        } else {
            said.Add("records kept at a damaged header", [&] {
                return "Keeping " + RecordAt(records.number) +
                       ", which the program shows, although no whole entry header is at byte " +
                       WithThousands(old.offset) + " of " + kDataFile;
            });
        }
    }
    plan.failed = records.failed;
    if (const std::int64_t unread = diary.RecordCount() - diary.readRecords) {
        plan.dropped += unread;
        said.Add("stretches of records dropped", [&] {
            return "Dropping " + RecordsAt(diary.readRecords, unread) + " of " + kIndexFile +
                   " at its end: the program does not read them (they begin with a zero "
                   "byte, as a save cut short leaves them, or lie beyond 2 GiB)";
        });
    }
    for (std::size_t i = 0; i < scan.entries.size(); ++i) {
        if (plan.reached[i])
            continue;
        if (Reachable(scan.entries[i]))
            ++plan.broughtBack;
        else
            ++plan.beyondReach;
    }
    return plan;
}

// Writes the kept records in their order, each entry brought back just before
// the first kept record that lies after it in the data file.
bool WriteNewIndex(LoadedDiary& diary, const RepairPlan& plan, OwnEntries& own, std::FILE* file)
{
    const DataScan& scan = diary.scan;
    std::size_t next = 0;  // the next entry of the scan that may come back
    auto bringBackBefore = [&](std::int64_t offset) {
        for (; next < scan.entries.size() && scan.entries[next].offset < offset; ++next) {
            const FoundEntry& entry = scan.entries[next];
            if (plan.reached[next] || !Reachable(entry))
                continue;
            const IndexRecord record = RecordFor(entry);
            if (std::fwrite(&record, sizeof record, 1, file) != 1)
                return false;
        }
        return true;
    };
    bool written = true;
    IndexRecords records = diary.Records();
    own.Restart();
    for (IndexRecord old; written;) {
        records.SkipZeroRecords();
        if (!records.Next(old))
            break;
        IndexRecord kept;
        std::string why;
        if (Keep(records.number, old, scan, own, kept, why))
            written = bringBackBefore(old.offset) && std::fwrite(&kept, sizeof kept, 1, file) == 1;
    }
    written = written && !records.failed && bringBackBefore(INT64_MAX);
    // Closed before the new index takes its place: Windows replaces no file held open.
    diary.index.reset();
    return written;
}

void ReportSkipped(const DataScan& scan, ProblemList& said)
{
    for (const StrayBytes& stray : scan.strays) {
        said.Add("stretches of bytes skipped", [&] {
            std::string line = "Skipping bytes " + WithThousands(stray.start) + " to " +
                               WithThousands(stray.end - 1) + " of " + kDataFile + " (" +
                               CountOf(stray.end - stray.start, "byte", "bytes") +
                               "): they belong to no entry";
            if (!stray.why.empty())
                line += " (" + stray.why + ")";
            return line;
        });
    }
    said.AddUnlisted("stretches of bytes skipped",
                     scan.strayCount - static_cast<std::int64_t>(scan.strays.size()));
    for (const Overlap& overlap : scan.overlaps)
        said.Add("entries whose text runs into another", [&] {
            return "Keeping the entry at byte " + WithThousands(overlap.entry) +
                   ", whose text runs into the entry at byte " + WithThousands(overlap.next);
        });
    said.AddUnlisted("entries whose text runs into another",
                     scan.overlapCount - static_cast<std::int64_t>(scan.overlaps.size()));
}

bool Exists(const char* name)
{
    std::error_code error;
    return std::filesystem::exists(std::filesystem::symlink_status(name, error));
}

// Both backups are of this run: a backup of a file that is missing now would
// belong to an earlier one, so it goes.
std::string BackUp(bool indexPresent, EngineReport& out)
{
    std::string failure = CopyFileReplacing(kDataFile, kDataBackup);
    if (!failure.empty())
        return failure;
    if (indexPresent) {
        failure = CopyFileReplacing(kIndexFile, kIndexBackup);
        if (failure.empty())
            out.Say(std::string("Backed up ") + kDataFile + " to " + kDataBackup + " and " +
                    kIndexFile + " to " + kIndexBackup);
        return failure;
    }
    out.Say(std::string("Backed up ") + kDataFile + " to " + kDataBackup + " (there was no " +
            kIndexFile + " to back up)");
    if (Exists(kIndexBackup)) {
        std::error_code error;
        if (!std::filesystem::remove(kIndexBackup, error))
            return std::string(kIndexBackup) + ": cannot remove it (" + error.message() + ")";
        out.Say(std::string("Removed the ") + kIndexBackup +
                " of an earlier repair: it would not belong with " + kDataBackup);
    }
    return {};
}

// The dry run's last line, or the backups and the new index written in place.
EngineReport WriteRepair(const RepairOptions& options, bool indexPresent, std::int64_t newRecords,
                         const std::function<bool(std::FILE*)>& write, EngineReport& out)
{
    if (!options.write) {
        out.Say("Dry run: nothing was changed. Run \"repair --write\" to write the new index.");
        return out;
    }
    if (!options.force && (Exists(kDataBackup) || Exists(kIndexBackup)))
        return out.Stop(ExitStatus::Problems,
                        std::string(Exists(kDataBackup) ? kDataBackup : kIndexBackup) +
                            ": a backup from an earlier repair is in the way (move it away, or "
                            "use --force to overwrite it)");
    std::string failure = BackUp(indexPresent, out);
    if (failure.empty())
        failure = WriteReplacing(kIndexFile, write);
    if (!failure.empty())
        return out.Stop(ExitStatus::CannotRun, failure);
    out.Say(std::string("Wrote ") + kIndexFile + ": " + CountOf(newRecords, "record", "records"));
    return out;
}

// A sealed diary's index from its frames; the entries are never opened.
EngineReport RepairSealedIndex(const RepairOptions& options, EngineReport& out)
{
    LoadedSealedDiary diary = LoadSealedDiary({}, !options.write);
    if (!diary.error.empty())
        return out.Stop(ExitStatus::CannotRun, diary.error);
    if (!diary.headerDefect.empty())
        return out.Stop(ExitStatus::CannotRun,
                        std::string(kDataFile) + ": its header (the first 32 bytes) is damaged (" +
                            diary.headerDefect +
                            "): repair rebuilds only the index, and no entry of this diary can "
                            "be opened without that header");
    const SealedRepairPlan plan = PlanSealedRepair(diary);
    for (const std::string& line : plan.lines)
        out.Say(line);
    const auto records = static_cast<std::int64_t>(plan.index.size() / kSealedIndexRecordBytes);
    if (plan.sound) {
        out.Say(std::string(kIndexFile) + " is sound: " + CountOf(plan.kept, "entry", "entries") +
                ", nothing to repair");
        return out;
    }
    if (diary.indexMissing)
        out.Say(std::string(kIndexFile) + " is missing");
    else
        out.Say(std::string(kIndexFile) +
                " now: " + CountOf(diary.RecordCount(), "record", "records") + ", of which " +
                WithThousands(plan.kept) + " kept in their places");
    out.Say("The new " + std::string(kIndexFile) + ": " + CountOf(records, "record", "records") +
            " (" + CountOf(plan.broughtBack, "entry", "entries") +
            " brought back from the data file; nothing was decrypted)");
    diary.data.reset();  // Windows replaces no file held open
    return WriteRepair(
        options, !diary.indexMissing, records,
        [&](std::FILE* file) {
            return plan.index.empty() ||
                   std::fwrite(plan.index.data(), 1, plan.index.size(), file) == plan.index.size();
        },
        out);
}

}  // namespace

EngineReport RepairIndex(const RepairOptions& options)
{
    EngineReport out;
    // Before the lock, which opens the data file: a FIFO would block that open.
    if (const std::string refusal = DiaryFilesNotPlain(); !refusal.empty())
        return out.Stop(ExitStatus::CannotRun, refusal);
    // Held from before the files are read: a save meanwhile would be left out.
    std::optional<DiaryReplacement> replacing;
    if (options.write && replacing.emplace(kDataFile).InUse())
        return out.Stop(ExitStatus::CannotRun, kDiaryInUse);
    if (SealedDiaryToInspect())
        return RepairSealedIndex(options, out);
    LoadedDiary diary = LoadDiary({}, !options.write);
    if (!diary.error.empty())
        return out.Stop(ExitStatus::CannotRun, diary.error);
    ProblemList said;
    ReportSkipped(diary.scan, said);
    OwnEntries own(diary);
    const RepairPlan plan = PlanRepair(diary, own, said);
    if (plan.failed)
        return out.Stop(ExitStatus::CannotRun, std::string(kIndexFile) + ": cannot read it");
    for (std::string& line : said.Lines())
        out.Say(std::move(line));
    if (!diary.indexMissing && diary.TornBytes() == 0 && plan.dropped == 0 && plan.changed == 0 &&
        plan.broughtBack == 0 && plan.beyondReach == 0) {
        out.Say(std::string(kIndexFile) + " is sound: " + CountOf(plan.kept, "entry", "entries") +
                ", nothing to repair");
        return out;
    }
    if (plan.beyondReach > 0)
        out.Say("Leaving out " + CountOf(plan.beyondReach, "entry", "entries") +
                " beyond 2 GiB, where an index record cannot point");
    if (diary.indexMissing)
        out.Say(std::string(kIndexFile) + " is missing");
    else
        out.Say(std::string(kIndexFile) +
                " now: " + CountOf(diary.RecordCount(), "record", "records") +
                ", of which the program shows " + WithThousands(plan.kept) +
                " (kept as they are shown, in their places)");
    out.Say("The new " + std::string(kIndexFile) + ": " +
            CountOf(plan.NewRecords(), "record", "records") + " (" +
            CountOf(plan.broughtBack, "entry", "entries") + " brought back from the data file)");

    return WriteRepair(
        options, !diary.indexMissing, plan.NewRecords(),
        [&](std::FILE* file) { return WriteNewIndex(diary, plan, own, file); }, out);
}

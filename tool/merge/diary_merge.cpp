#include "tool/merge/diary_merge.h"

#include <algorithm>
#include <chrono>
#include <thread>
#include <filesystem>
#include <future>
#include <optional>
#include <system_error>

#include "store/diary_format.h"
#include "store/diary_lock.h"
#include "store/sealed_diary.h"
#include "store/system_seams.h"
#include "tool/backup/backup_layout.h"
#include "tool/backup/hashed_files.h"
#include "tool/inspect/conflict_copies.h"
#include "tool/inspect/diary_files.h"
#include "tool/merge/merge_copies.h"
#include "tool/merge/merge_placing.h"
#include "tool/text/number_text.h"

namespace fs = std::filesystem;

namespace {

bool IsFile(const fs::path& path)
{
    std::error_code error;
    return fs::is_regular_file(fs::symlink_status(path, error));
}

EngineReport Failed(std::vector<std::string> lines, const std::string& why)
{
    EngineReport report;
    report.lines = std::move(lines);
    return report.Stop(ExitStatus::CannotRun, why);
}

// Each copy is read as the diary here is: sealed copies with its key, plain
// ones as they are; a copy of the other kind is refused.
std::string ReadCopy(const fs::path& data, const fs::path& index, const DiaryKey* key,
                     DiaryCopy& copy, const DiaryCopy* first)
{
    const bool sealed = LooksSealed(data);
    if (sealed && !key)
        return copy.label +
               ": a sealed diary, and this one is plain: seal this one under the same "
               "passphrase (or unseal that one) first";
    if (!sealed && key)
        return copy.label +
               ": a plain diary, and this one is sealed: seal that one under the same "
               "passphrase (or unseal this one) first";
    return sealed ? ReadSealedDiaryCopy(data, *key, copy) : ReadDiaryCopy(data, index, copy, first);
}

EngineReport Done(std::vector<std::string> lines)
{
    EngineReport report;
    report.lines = std::move(lines);
    return report;
}

// The newest of TARNWL.CFG and its conflict copies, when a copy is newer.
fs::path NewerSettings(const std::vector<fs::path>& settingsCopies, std::string& keptFrom)
{
    std::error_code error;
    fs::file_time_type newest = fs::last_write_time(kSettingsFileName, error);
    if (error)
        newest = fs::file_time_type::min();
    fs::path chosen;
    for (const fs::path& name : settingsCopies) {
        const fs::file_time_type when = fs::last_write_time(name, error);
        if (!error && when > newest) {
            newest = when;
            chosen = name;
            keptFrom = name.string();
        }
    }
    return chosen;
}

// The name of the backup folder the old files go into: a backup is named by
// its second, so a merge run again within it waits for the next.
std::string BackupFolderName(std::time_t now)
{
    for (int waited = 0; waited < 3 && fs::exists(BackupName(now)); ++waited) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1000));
        now = std::max(now + 1, CurrentTime());
    }
    return BackupName(now);
}

std::string Tally(const MergePlan& plan, std::size_t copy)
{
    return CountOf(plan.taken[copy], "entry", "entries") + " taken, " +
           CountOf(plan.doubled[copy], "duplicate", "duplicates") + " left out";
}

}  // namespace

std::string FinishMergeIfStopped(std::vector<std::string>& lines)
{
    if (!MergeIsStopped())
        return {};
    std::optional<DiaryReplacement> replacing;
    if (replacing.emplace(kDataFile).InUse())
        return kDiaryInUse;
    lines.push_back("Finishing a merge that was stopped before it was in place");
    return FinishStoppedMerge(replacing, lines);
}

EngineReport MergeDiary(const MergeRequest& request)
{
    std::vector<std::string> lines;
    if (std::string failure = DiaryFilesNotPlain(); !failure.empty())
        return Failed(lines, failure);
    if (!request.key && SealedDiaryHere())
        return Failed(lines, "this diary is sealed: merge needs its passphrase");
    if (std::string failure = FinishMergeIfStopped(lines); !failure.empty())
        return Failed(lines, failure);
    // Held from before the files are read: a save meanwhile would be left out.
    std::optional<DiaryReplacement> replacing;
    if (replacing.emplace(kDataFile).InUse())
        return Failed(lines, kDiaryInUse);
    RemoveUndecidedMerges();

    const bool diaryHere = IsFile(kDataFile);
    std::vector<DiaryCopy> copies;
    std::vector<fs::path> copiesToMove;
    std::vector<fs::path> settingsCopies;
    auto read = [&](const fs::path& data, const fs::path& index, const std::string& label) {
        DiaryCopy& copy = copies.emplace_back();
        copy.label = label;
        const DiaryCopy* first = copies.size() > 1 && !request.key ? &copies[0] : nullptr;
        return ReadCopy(data, index, request.key, copy, first);
    };
    if (diaryHere) {
        if (std::string failure = read(kDataFile, kIndexFile, kDataFile); !failure.empty())
            return Failed(lines, failure);
    }
    if (request.otherFolder.empty()) {
        for (const fs::path& name : ConflictCopies()) {
            const CopiedFile kind = ConflictCopyOf(name.string());
            copiesToMove.push_back(name);
            if (kind == CopiedFile::Settings)
                settingsCopies.push_back(name);
            if (kind != CopiedFile::Data)
                continue;
            if (std::string failure = read(name, {}, name.string()); !failure.empty())
                return Failed(lines, failure);
        }
        if (copiesToMove.empty()) {
            lines.push_back("No conflict copies beside the diary: nothing to merge");
            return Done(std::move(lines));
        }
    } else {
        const fs::path other = request.otherFolder;
        if (!IsFile(other / kDataFile))
            return Failed(lines, (other / kDataFile).string() + ": no diary there to merge");
        if (std::string failure =
                read(other / kDataFile, other / kIndexFile, (other / kDataFile).string());
            !failure.empty())
            return Failed(lines, failure);
    }

    const MergePlan plan = PlanMerge(copies);
    const std::size_t firstTaken = diaryHere ? 1 : 0;
    std::int64_t takenFromOthers = 0;
    for (std::size_t c = firstTaken; c < copies.size(); ++c)
        takenFromOthers += plan.taken[c];
    const bool ownDoubles = diaryHere && plan.doubled[0] > 0;
    if (takenFromOthers == 0 && !ownDoubles && copiesToMove.empty()) {
        lines.push_back("Every entry of " + copies.back().label +
                        " is in the diary already: nothing to merge");
        return Done(std::move(lines));
    }

    MergeStaging staging;
    staging.copiesToMove = copiesToMove;
    std::string keptFrom;
    staging.settingsToKeep = NewerSettings(settingsCopies, keptFrom);
    staging.backupFolder = BackupFolderName(request.now);
    staging.keepOldSettings = staging.settingsToKeep.empty() && IsFile(kSettingsFileName);
    staging.key = request.key;
    for (std::size_t c = 0; c < copies.size(); ++c) {
        lines.push_back(copies[c].label + ": " + Tally(plan, c));
        if (copies[c].unopened > 0)
            lines.push_back(copies[c].label + ": " +
                            CountOf(copies[c].unopened, "sealed entry", "sealed entries") +
                            " left out as damaged (they do not open with the diary's key)");
    }
    for (const fs::path& name : copiesToMove) {
        if (ConflictCopyOf(name.string()) == CopiedFile::Index)
            lines.push_back(name.string() +
                            ": an index, nothing to take (entries are read from the "
                            "data files by their own headers)");
    }
    if (!settingsCopies.empty())
        lines.push_back(std::string(kSettingsFileName) + " was changed on both machines: kept " +
                        (keptFrom.empty() ? std::string("this one") : "the newer, " + keptFrom) +
                        "; the other is in " + staging.backupFolder);

    // Nothing read is needed any more but the entries' bytes, which the copies hold.
    // The backup's manifest needs the old data file's SHA-256: taken from the
    // bytes read, on a thread of its own while the merged diary is written and
    // flushed (a sealed diary's copy holds its entries opened, not the file).
    std::future<ManifestFile> oldDataHash;
    if (diaryHere && !request.key) {
        try {
            oldDataHash = std::async(std::launch::async, [&copies] {
                return HashBytes(kDataFile, copies[0].bytes.data(), copies[0].bytes.size());
            });
        } catch (const std::system_error&) {
            // No thread to be had: the manifest hashes the file once it is in the backup.
        }
    }
    const std::string staged = StageMerge(copies, plan, staging);
    std::optional<ManifestFile> hashed;
    if (oldDataHash.valid())
        hashed = oldDataHash.get();
    // A sealed diary's entries were held opened: wiped as soon as they are sealed again.
    copies.clear();
    if (!staged.empty())
        return Failed(lines, staged);
    // The diary's old data file is replaced under its lock, which goes with it.
    if (std::string failure = FinishStoppedMerge(replacing, lines, hashed ? &*hashed : nullptr);
        !failure.empty())
        return Failed(lines, failure);
    lines.push_back(
        "Merged: " + CountOf(static_cast<std::int64_t>(plan.order.size()), "entry", "entries") +
        (copiesToMove.empty() ? std::string()
                              : "; the conflict copies are in " + staging.backupFolder));
    return Done(std::move(lines));
}

// How a merged diary takes the old one's place so that a kill at any moment
// leaves the old diary or the merged one. Both files are written and flushed
// in a staging folder beside the diary; renaming that folder to
// Tarnwell-merge-ready is the moment the merge is decided. From then on the
// backup folder is put beside the diary, each old file is moved into it and
// the merged one into its name, the conflict copies follow, the backup gets
// its manifest (so verify and restore know it) and the staging folder goes;
// whatever a kill stopped is finished by the next merge or start of the
// program before it reads the diary (FinishStoppedMerge). The old files are
// moved, never copied: a merge writes the diary once.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "store/diary_lock.h"
#include "tool/backup/backup_layout.h"
#include "tool/merge/merge_copies.h"

constexpr const char* kMergeReady = "Tarnwell-merge-ready";

struct MergeStaging {
    std::string backupFolder;  // where the old files are, and the copies go
    std::vector<std::filesystem::path> copiesToMove;
    std::filesystem::path settingsToKeep;  // a newer TARNWL.CFG to put in place; empty: none
    bool keepOldSettings = false;          // TARNWL.CFG stays: the backup gets a copy of it
    // A sealed diary's key: the merged entries are sealed with it, and the
    // key file (which stays) gets a copy in the backup. Null: a plain diary.
    const DiaryKey* key = nullptr;
};

// Writes the merged diary and MERGE.txt into a new staging folder, flushed to
// the disk, and names it kMergeReady. Answers an empty text or why not (then
// nothing of it is left).
std::string StageMerge(const std::vector<DiaryCopy>& copies, const MergePlan& plan,
                       const MergeStaging& staging);

// Whether a decided merge waits in kMergeReady to be put in place.
bool MergeIsStopped();

// Puts a decided merge in place, each step only if a kill has not done it
// yet; adds what it did to `lines`. `oldData`, the lock on the old data file,
// is given up once the new one is locked. `oldDataHash`, when given, is the
// old data file's entry in the backup's manifest, taken from the bytes the
// merge read under that lock (the file moves into the backup unchanged).
// Answers an empty text or why not.
std::string FinishStoppedMerge(std::optional<DiaryReplacement>& oldData,
                               std::vector<std::string>& lines,
                               const ManifestFile* oldDataHash = nullptr);

// Removes staging folders of merges killed before they were decided.
void RemoveUndecidedMerges();

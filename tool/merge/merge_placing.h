// How a merged diary takes the old one's place so that a kill at any moment
// leaves the old diary or the merged one. Both files are written and flushed
// in a staging folder beside the diary; renaming that folder to
// Tarnwell-merge-ready is the moment the merge is decided. From then on the
// files are renamed over the diary's, the conflict copies moved into the
// backup folder and the folder removed, and whatever a kill stopped is
// finished by the next merge, check or start of the program before it reads
// the diary (FinishStoppedMerge).
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "store/diary_lock.h"
#include "tool/merge/merge_copies.h"

constexpr const char* kMergeReady = "Tarnwell-merge-ready";

struct MergeStaging {
    std::string backupFolder;  // where the old files are, and the copies go
    std::vector<std::filesystem::path> copiesToMove;
    std::filesystem::path settingsToKeep;  // a newer TARNWL.CFG to put in place; empty: none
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
// is given up once the new one is locked (Windows renames no file over an
// open one). Answers an empty text or why not.
std::string FinishStoppedMerge(std::optional<DiaryReplacement>& oldData,
                               std::vector<std::string>& lines);

// Removes staging folders of merges killed before they were decided.
void RemoveUndecidedMerges();

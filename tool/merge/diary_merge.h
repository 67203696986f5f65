// `merge`: every entry of the synced folder's conflict copies beside the
// diary (or of another diary folder) brought into the diary of the current
// folder, each entry once, in the order of their saved moments.
#pragma once

#include <ctime>
#include <string>
#include <vector>

#include "sealed/diary_key.h"
#include "tool/outcome/engine_report.h"

struct MergeRequest {
    std::string otherFolder;  // empty: the conflict copies beside the diary
    std::time_t now = 0;      // names the backup folder of the old files
    // The key of the sealed diary here, which every copy must be sealed
    // with; null: the diary is plain, and so must every copy be.
    const DiaryKey* key = nullptr;
};

// Sound: merged, or nothing to merge; cannot run: nothing was changed (the problem says why).
EngineReport MergeDiary(const MergeRequest& request);

// Finishes a merge that a kill stopped once it was decided (see
// merge_placing.h); the diary must not be open. Answers an empty text, with
// what it did in `lines`, or why it could not.
std::string FinishMergeIfStopped(std::vector<std::string>& lines);

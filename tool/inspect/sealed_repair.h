// `repair` of a sealed diary's index, from the frames of its data file alone:
// nothing is decrypted. A frame opens only as the record whose number it
// carries, so records keep their numbers: none in the middle is dropped.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tool/inspect/sealed_files.h"

struct SealedRepairPlan {
    std::vector<unsigned char> index;  // the new index's bytes
    std::int64_t kept = 0;             // old records that point at their own frame
    std::int64_t broughtBack = 0;      // records made for frames the index did not reach
    bool sound = false;                // the new index is the old one
    std::vector<std::string> lines;    // what repair does, one line each
};

SealedRepairPlan PlanSealedRepair(const LoadedSealedDiary& diary);

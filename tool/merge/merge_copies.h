// The copies of one diary that a merge brings together: each data file read
// whole and its entries found by their own headers (no index is trusted), and
// the plan that keeps each entry once, in the order of their saved moments.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "tool/inspect/diary_scan.h"

struct DiaryCopy {
    std::string label;                // the name the user knows it by
    std::string bytes;                // the whole data file
    std::vector<FoundEntry> entries;  // in file order
};

// Reads `dataFile` and finds its entries; `indexFile`, when there is one,
// only tells the scan where entries start. Answers an empty text or why not.
std::string ReadDiaryCopy(const std::filesystem::path& dataFile,
                          const std::filesystem::path& indexFile, DiaryCopy& copy);

struct EntryRef {
    std::uint32_t copy;
    std::uint32_t entry;
};

struct MergePlan {
    std::vector<EntryRef> order;        // the merged diary, entry by entry
    std::vector<std::int64_t> taken;    // per copy: entries that were in no earlier copy
    std::vector<std::int64_t> doubled;  // per copy: entries left out as an earlier one's
};

// An entry is the same entry when its saved moment, mood and text are the
// same; the first copy that holds it gives it. The kept entries of every copy
// are merged by their saved moment, each copy's own order kept and, on the
// same moment, an earlier copy's entry first.
MergePlan PlanMerge(const std::vector<DiaryCopy>& copies);

// The saved moment of an entry as one number that sorts as time does.
std::int64_t SavedMoment(const EntryHeader& header);

// The header of entry `ref` as it is stored.
EntryHeader HeaderOf(const std::vector<DiaryCopy>& copies, EntryRef ref);

// `repair`: a new index built from the entries found in the data file. The
// data file is only ever read.
#pragma once

#include <cstdio>

struct RepairOptions {
    bool write = false;  // without it: say what would be done, change nothing
    bool force = false;  // overwrite existing backups
};

// Repairs the diary of the current folder; answers the exit status:
// 0 done (or nothing to do), 1 refused (a backup exists), 2 files unreadable or unwritable.
int RepairIndex(const RepairOptions& options, std::FILE* out, std::FILE* err);

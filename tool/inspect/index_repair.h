// `repair`: a new index built from the entries found in the data file. The
// data file is only ever read.
#pragma once

#include "tool/outcome/engine_report.h"

struct RepairOptions {
    bool write = false;  // without it: say what would be done, change nothing
    bool force = false;  // overwrite existing backups
};

// Repairs the diary of the current folder. Answers what it did or would do,
// and its status: sound when done (or nothing to do), problems when refused (a
// backup from an earlier repair exists), cannot run when the files cannot be
// read or written.
EngineReport RepairIndex(const RepairOptions& options);

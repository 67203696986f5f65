// The work the benchmarks time, shared by the native (Google Benchmark) and the
// Windows (under Wine) runners, each next to its baseline on the same files.
#pragma once

#include <cstddef>
#include <string>

namespace bench {

// Opens the store on a diary of `entries` random entries in a temporary folder of
// its own (the current directory afterwards), writing it on first use.
void OpenDiary(int entries);
std::string DiaryFolderName(int entries);

// Baselines: a raw sequential read of both files; the same read with the data file's
// bytes written to a scratch file (what any export must at least do).
std::size_t RawRead();
std::size_t RawCopy();

// The program's own work.
int Walk();             // First, then Next to the end
int Recompute();        // the graph's statistics over every entry
int SearchNothing();    // the Read dialog's forward search for a text no entry holds
int StepToLast();       // the Read dialog's ">>"
bool Export();          // the whole diary into TARNWL.TXT

// Resident memory of this process in kilobytes, 0 where unknown.
long ResidentKilobytes();

}  // namespace bench

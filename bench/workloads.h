// The work the benchmarks time, shared by the native (Google Benchmark) and the
// Windows (under Wine) runners: each piece of the program's work next to its
// floor on the same files, in interleaved rounds, as the median of the
// per-round ratios (a shared, noisy machine moves both alike within a round).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace bench {

// The diary sizes measured, and the disk room the largest needs (its files,
// the export and the copy of its data file).
constexpr int kDiarySizes[] = {10000, 100000, 1000000};
constexpr std::uintmax_t kRoomForTheLargest = std::uintmax_t{2} << 30;

// Free bytes where the diaries are made (the system's temporary folder).
std::uintmax_t FreeDiskBytes();

// Writes a diary of `entries` random entries (texts of 100 to 1,000 letters)
// straight in the files' byte layout into a fresh temporary folder, makes it
// the current folder and opens the store on it. The previous diary is removed.
void MakeDiary(int entries);
// Closes the store and removes the diary's folder with everything in it.
void RemoveDiary();
std::string DiaryFolder();  // empty when no diary is made

// Floors: a raw sequential read of both files into a page-aligned block,
// through streams set up as the store sets up its own; the same with each
// unscrambled as a walk must (the walk's floor); the same read with the data
// file's bytes written to a scratch file in the same folder, through a stream
// set up as the export's (what any export must at least do).
void RawRead();
void ReadAndUnscramble();
void RawCopy();

// The program's own work.
void Walk();           // First, then Next to the end
void Recompute();      // the graph's statistics over every entry, the kept count forgotten
void RecomputeKept();  // the same with the kept count and nothing added since
void StepOnce();       // First, then one Next: the floor of the steps that read a few records
void SearchNothing();  // the Read dialog's forward search for a text no entry holds
void StepToLast();     // the Read dialog's ">>"
void Export();         // the whole diary into TARNWL.TXT

// Files a piece of work leaves behind go after it, untimed: a full disk would
// otherwise end the largest size.
void RemoveOutputs();

struct Workload {
    const char* name;
    void (*work)();
    void (*floor)();
    const char* floorName;
    double target;  // 0: a floor, shown beside the raw read
};
extern const Workload kWorkloads[];
extern const std::size_t kWorkloadCount;

// Rounds at each size: fewer where one round takes seconds.
int RoundsFor(int entries, bool underWine);

// Times `work` and `floor` for `rounds` rounds, alternating which goes first,
// after one untimed warm-up of each.
struct Rounds {
    std::vector<double> workMs;
    std::vector<double> floorMs;
    std::vector<double> ratios;
};
Rounds Measure(void (*work)(), void (*floor)(), int rounds);
double Median(std::vector<double> values);
double MillisecondsOf(void (*work)());

// "  Walk            100000 entries:  1.42x the raw read    (target 1.5x: met)"
void PrintRatio(const char* name, int entries, double ratio, const char* floorName, double target);

// Resident memory of this process in kilobytes, 0 where unknown.
long ResidentKilobytes();

}  // namespace bench

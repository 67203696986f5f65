// The cost of one save: an append with its two flushes to the disk, next to the
// same append only handed to the system (the floor), shared by both runners.
#pragma once

namespace bench {

// Opens the store on an empty diary in a temporary folder of its own.
void OpenAppendDiary();

// One append of a typical entry, in milliseconds: flushed to the disk as the
// program does, or with its bytes only handed to the system.
double AppendMs(bool toDisk);

struct AppendCost {
    double toDiskMs;  // median of one saved append
    double handedMs;  // median of one append without the flushes to the disk
    double ratio;     // median of the per-round ratios
};

// `rounds` rounds, each timing one append of each kind, alternating which goes first.
AppendCost MeasureAppendCost(int rounds);

}  // namespace bench

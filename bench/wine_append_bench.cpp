// What a save costs under Wine: one append with its two flushes to the disk next
// to the same append only handed to the system, in alternating rounds.
#include <cstdio>

#include "bench/append_workload.h"
#include "store/diary_store.h"
#include "store/system_seams.h"

TWMain theDiary;

int main()
{
    SetSystemMessage([](const char* text) { std::fprintf(stderr, "%s\n", text); });
    bench::OpenAppendDiary();
    const bench::AppendCost cost = bench::MeasureAppendCost(201);
    std::printf(
        "Append under Wine: %.3f ms flushed to the disk, %.3f ms handed to the system: %.1fx "
        "(median of per-round ratios, 201 rounds)\n",
        cost.toDiskMs, cost.handedMs, cost.ratio);
    return 0;
}

// Tarnwell Desk's Statistics on a diary of 1,000,000 entries under Wine:
// everything the page shows (the summary, the moods per month and per weekday,
// the days written on and their runs) gathered in one walk, next to its floor,
// one plain walk of the store (First, then Next to the end). The several walks
// the page took before, once, for comparison. Rounds interleaved, medians.
#include <windows.h>

#include <cstdio>

#include "bench/workloads.h"
#include "tool/query/diary_statistics.h"
#include "tool/query/mood_summary.h"
#include "tool/query/writing_days.h"

namespace {

constexpr int kEntries = 1000000;
constexpr int kRounds = 5;
// Counting words reads every text once more than the walk that loads it.
constexpr double kTargetRatio = 3.0;

void GatherInOneWalk() { (void)GatherStatistics(); }

void GatherInSeveralWalks()
{
    (void)GatherWritingDays();
    (void)MoodSummary(Period::Month);
    (void)MoodsBy(Period::Month);
    (void)MoodsBy(Period::Weekday);
}

}  // namespace

int main()
{
    if (bench::FreeDiskBytes() < bench::kRoomForTheLargest) {
        std::printf(
            "Tarnwell Desk's Statistics: not measured, too little free disk for %d entries\n",
            kEntries);
        return 0;
    }
    bench::MakeDiary(kEntries);
    const bench::Rounds rounds = bench::Measure(GatherInOneWalk, bench::Walk, kRounds);
    const double severalMs = bench::MillisecondsOf(GatherInSeveralWalks);
    std::printf(
        "Tarnwell Desk under Wine: Statistics gathered on %d entries, medians of %d rounds\n",
        kEntries, kRounds);
    std::printf("  One walk          : %8.1f ms, floor (a plain walk) %8.1f ms\n",
                bench::Median(rounds.workMs), bench::Median(rounds.floorMs));
    std::printf("  Several walks     : %8.1f ms (the page before, once)\n", severalMs);
    bench::PrintRatio("Statistics", kEntries, bench::Median(rounds.ratios), "a plain walk",
                      kTargetRatio);
    bench::RemoveDiary();
    return 0;
}

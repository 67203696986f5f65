// Store speed on large diaries, native build: each piece of the program's work
// next to its floor on the same files. One benchmark iteration is one round
// (floor and work back to back, alternating which goes first); the figure is
// the median of the per-round ratios, printed after the table.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

#include "bench/workloads.h"
#include "store/diary_store.h"
#include "store/system_seams.h"

// The workloads and MakeDiary all use this one store object. MakeDiary reopens it on each newly
// written diary, so it must not be used as if it stayed on one set of files.
TWMain theDiary;

namespace {

struct Figure {
    // Only the address is kept, so the workload must outlive PrintFigures.
    const bench::Workload* workload;
    int entries;
    double ratio;
};
std::vector<Figure> figures;
std::vector<std::pair<int, long>> memory;  // entries, resident KB after the size's work
// Entries in the diary now on disk, 0 before the first; workloads of the same size that run in a
// row share one diary.
int madeSize = 0;

void RunRounds(benchmark::State& state, const bench::Workload& workload)
{
    const int entries = static_cast<int>(state.range(0));
    if (madeSize != entries) {
        bench::MakeDiary(entries);
        madeSize = entries;
    }
    bench::Rounds rounds;
    bench::MillisecondsOf(workload.floor);  // warm-up
    bench::MillisecondsOf(workload.work);
    int round = 0;
    for (auto _ : state) {
        double workMs;
        double floorMs;
        if (round++ % 2 == 0) {
            floorMs = bench::MillisecondsOf(workload.floor);
            workMs = bench::MillisecondsOf(workload.work);
        } else {
            workMs = bench::MillisecondsOf(workload.work);
            floorMs = bench::MillisecondsOf(workload.floor);
        }
        // Manual time is in seconds and covers the work alone; the floor shows up only in the
        // counters.
        state.SetIterationTime(workMs / 1000);
        rounds.floorMs.push_back(floorMs);
        // A floor too short to measure gives ratio 0 instead of a division by zero, and that 0
        // still counts in the median.
        rounds.ratios.push_back(floorMs > 0 ? workMs / floorMs : 0);
    }
    // The median of the ratios, not the ratio of the medians: rounds of 10/5, 30/10 and 12/8 ms
    // give 2, 3 and 1.5, so 2.
    const double ratio = bench::Median(rounds.ratios);
    state.counters["ratio"] = ratio;
    state.counters["floor_ms"] = bench::Median(rounds.floorMs);
    const long resident = bench::ResidentKilobytes();
    state.counters["rss_kb"] = static_cast<double>(resident);
    figures.push_back({&workload, entries, ratio});
    // Sizes run one after another, so looking at the last element is enough; each later workload
    // of a size overwrites the figure.
    if (memory.empty() || memory.back().first != entries)
        memory.emplace_back(entries, resident);
    else
        memory.back().second = resident;
}

void PrintFigures()
{
    std::printf(
        "\nNative build: medians of per-round ratios (rounds interleaved with their floor)\n");
    for (const Figure& figure : figures)
        bench::PrintRatio(figure.workload->name, figure.entries, figure.ratio,
                          figure.workload->floorName, figure.workload->target);
    std::printf("  memory (resident, after each size's work):");
    for (const auto& [entries, kilobytes] : memory)
        std::printf(" %d entries %ld KB;", entries, kilobytes);
    std::printf("\n");
}

}  // namespace

int main(int argc, char** argv)
{
    SetSystemMessage([](const char* text) { std::fprintf(stderr, "%s\n", text); });
    benchmark::Initialize(&argc, argv);
    for (const int entries : bench::kDiarySizes) {
        // Checked while registering, before any diary is written. FreeDiskBytes answers 0 on an
        // error, which also skips the size.
        if (entries >= 1000000 && bench::FreeDiskBytes() < bench::kRoomForTheLargest) {
            std::printf("Skipping %d entries: %.1f GB free where the diary would go, 2 GB needed\n",
                        entries, static_cast<double>(bench::FreeDiskBytes()) / (1 << 30));
            continue;
        }
        // Size is the outer loop so that RunRounds makes each diary once; with the loops swapped
        // it would be rebuilt for nearly every benchmark.
        for (std::size_t i = 0; i < bench::kWorkloadCount; ++i) {
            const bench::Workload& workload = bench::kWorkloads[i];
            benchmark::RegisterBenchmark(workload.name, RunRounds, workload)
                ->Arg(entries)
                ->Iterations(bench::RoundsFor(entries, false))
                ->UseManualTime()
                ->Unit(benchmark::kMillisecond);
        }
    }
    benchmark::RunSpecifiedBenchmarks();
    // Does nothing when no benchmark ran, since no folder was made.
    bench::RemoveDiary();
    PrintFigures();
    benchmark::Shutdown();
    return 0;
}

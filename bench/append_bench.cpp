// What a save costs: one append with its two flushes to the disk next to the same
// append only handed to the system, timed in alternating rounds.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>

#include "bench/append_workload.h"
#include "store/diary_store.h"
#include "store/system_seams.h"

TWMain theDiary;

namespace {

bench::AppendCost lastCost{};

void AppendToDisk(benchmark::State& state)
{
    bench::OpenAppendDiary();
    int rounds = 0;
    for (auto _ : state) {
        // One round: the program's append and its floor, timed apart inside the iteration.
        const bench::AppendCost cost = bench::MeasureAppendCost(1);
        state.SetIterationTime(cost.toDiskMs / 1000.0);
        ++rounds;
    }
    const bench::AppendCost cost = bench::MeasureAppendCost(std::max(rounds, 51));
    state.counters["to_disk_ms"] = cost.toDiskMs;
    state.counters["handed_ms"] = cost.handedMs;
    state.counters["ratio"] = cost.ratio;
    lastCost = cost;
}

BENCHMARK(AppendToDisk)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    SetSystemMessage([](const char* text) { std::fprintf(stderr, "%s\n", text); });
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::printf(
        "\nAppend: %.3f ms flushed to the disk, %.3f ms handed to the system: %.1fx "
        "(median of per-round ratios)\n",
        lastCost.toDiskMs, lastCost.handedMs, lastCost.ratio);
    return 0;
}

// Store speed on large diaries: each piece of the program's work next to a raw
// sequential read of the same two files, printed as ratios after the table.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "bench/workloads.h"
#include "store/diary_store.h"
#include "store/system_seams.h"

TWMain theDiary;

namespace {

template <class Work>
void Measure(benchmark::State& state, Work work)
{
    bench::OpenDiary(static_cast<int>(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(work());
    state.counters["rss_kb"] = static_cast<double>(bench::ResidentKilobytes());
}

void RawRead(benchmark::State& state) { Measure(state, bench::RawRead); }
void RawCopy(benchmark::State& state) { Measure(state, bench::RawCopy); }
void Walk(benchmark::State& state) { Measure(state, bench::Walk); }
void Recompute(benchmark::State& state) { Measure(state, bench::Recompute); }
void SearchNothing(benchmark::State& state) { Measure(state, bench::SearchNothing); }
void StepToLast(benchmark::State& state) { Measure(state, bench::StepToLast); }
void Export(benchmark::State& state) { Measure(state, bench::Export); }

BENCHMARK(RawRead)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(RawCopy)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(Walk)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(Recompute)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(SearchNothing)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(StepToLast)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(Export)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// Keeps each run's time so the ratios to the baselines can be printed at the end.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs)
            times[run.benchmark_name()] = run.GetAdjustedRealTime();
    }
    void Finalize() override
    {
        ConsoleReporter::Finalize();
        std::printf("\nRatios to the raw sequential read of both files (target: within 3x):\n");
        for (const char* size : {"10000", "100000"}) {
            const double raw = times["RawRead/" + std::string(size)];
            for (const char* name : {"Walk", "Recompute", "SearchNothing", "StepToLast", "Export", "RawCopy"}) {
                const auto found = times.find(std::string(name) + "/" + size);
                if (raw > 0 && found != times.end())
                    std::printf("  %-13s %7s entries: %5.2fx\n", name, size, found->second / raw);
            }
            const double copy = times["RawCopy/" + std::string(size)];
            if (copy > 0)
                std::printf("  %-13s %7s entries: %5.2fx of the raw copy\n", "Export", size,
                            times["Export/" + std::string(size)] / copy);
        }
    }

private:
    std::map<std::string, double> times;
};

}  // namespace

int main(int argc, char** argv)
{
    SetSystemMessage([](const char* text) { std::fprintf(stderr, "%s\n", text); });
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}

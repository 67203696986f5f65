// Store speed on large diaries: each walk next to a raw sequential read of
// the same two files, printed as ratios after the benchmark table.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <new>
#include <random>
#include <string>
#include <vector>

#include "graph/mood_statistics.h"
#include "store/diary_store.h"
#include "store/system_seams.h"
#include "store/text_export.h"

TWMain theDiary;

namespace {

namespace fs = std::filesystem;

fs::path DiaryFolder(int entries) { return fs::temp_directory_path() / ("tarnwell-bench-" + std::to_string(entries)); }

void AppendRandomEntry(std::mt19937& random)
{
    std::uniform_int_distribution<int> length(100, 1000), letter('a', 'z'), mood(-2, 2);
    const int textLength = length(random);
    for (int i = 0; i < textLength; ++i)
        entryText[i] = static_cast<char>(letter(random));
    ScrambleBytes(entryText, textLength);
    theDiary.currentHeader.textLength = textLength;
    theDiary.currentHeader.mood = mood(random);
    theDiary.AppendEntry();
}

// Opens the store on a diary of `entries` entries, writing it on first use.
void OpenDiary(int entries)
{
    static int opened = -1;
    if (opened == entries)
        return;
    const fs::path folder = DiaryFolder(entries);
    const bool exists = fs::exists(folder / "TARNWLI.DAT") &&
                        fs::file_size(folder / "TARNWLI.DAT") == 28u * entries;
    theDiary.~TWMain();
    if (!exists)
        fs::remove_all(folder);
    fs::create_directories(folder);
    fs::current_path(folder);
    new (&theDiary) TWMain();
    if (!exists) {
        std::mt19937 random(entries);
        for (int i = 0; i < entries; ++i)
            AppendRandomEntry(random);
    }
    opened = entries;
}

long ResidentKilobytes()
{
    long pages = 0, resident = 0;
    if (std::FILE* statm = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(statm, "%ld %ld", &pages, &resident) != 2)
            resident = 0;
        std::fclose(statm);
    }
    return resident * 4;
}

void RawRead(benchmark::State& state)
{
    OpenDiary(static_cast<int>(state.range(0)));
    std::vector<char> buffer(1 << 16);
    for (auto _ : state) {
        std::size_t total = 0;
        for (const char* name : {"TARNWLI.DAT", "TARNWLE.DAT"}) {
            std::FILE* file = std::fopen(name, "rb");
            std::size_t got;
            while ((got = std::fread(buffer.data(), 1, buffer.size(), file)) > 0)
                total += got;
            std::fclose(file);
        }
        benchmark::DoNotOptimize(total);
    }
}

void Walk(benchmark::State& state)
{
    OpenDiary(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        int count = theDiary.First() == 0 ? 1 : 0;
        while (theDiary.Next() == 0)
            ++count;
        benchmark::DoNotOptimize(count);
    }
    state.counters["rss_kb"] = static_cast<double>(ResidentKilobytes());
}

void Recompute(benchmark::State& state)
{
    OpenDiary(static_cast<int>(state.range(0)));
    std::int32_t barCount = 0;
    std::int32_t barMoods[kMaxBars + 1] = {};
    for (auto _ : state) {
        graphDirty = 1;
        UpdateMoodStatistics(barCount, barMoods);
        benchmark::DoNotOptimize(entryCount);
    }
    state.counters["rss_kb"] = static_cast<double>(ResidentKilobytes());
}

void Export(benchmark::State& state)
{
    OpenDiary(static_cast<int>(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(ExportDiaryToText());
}

void Append(benchmark::State& state)
{
    OpenDiary(static_cast<int>(state.range(0)));
    std::mt19937 random(7);
    for (auto _ : state)
        AppendRandomEntry(random);
    // Leave the cached diary at its size for the next run.
    theDiary.~TWMain();
    fs::remove(DiaryFolder(static_cast<int>(state.range(0))) / "TARNWLI.DAT");
    new (&theDiary) TWMain();
}

BENCHMARK(RawRead)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(Walk)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(Recompute)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(Export)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(Append)->Arg(10000)->Unit(benchmark::kMicrosecond);

// Keeps each run's time so the ratios to the raw read can be printed at the end.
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
            for (const char* name : {"Walk", "Recompute", "Export"}) {
                const auto found = times.find(std::string(name) + "/" + size);
                if (raw > 0 && found != times.end())
                    std::printf("  %-10s %7s entries: %5.2fx\n", name, size, found->second / raw);
            }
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

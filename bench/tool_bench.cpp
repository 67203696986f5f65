// check and repair of the command-line tool on 100,000 entries, each next to a
// raw sequential read of the same two files: rounds interleaved, the median of
// the per-round ratios (target: within 2x).
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "store/diary_store.h"
#include "tool/diary_check.h"
#include "tool/index_repair.h"

#ifndef _WIN32
#include <benchmark/benchmark.h>
#endif

TWMain theDiary;

namespace {

constexpr int kEntries = 100000;
constexpr int kRounds = 15;

// Random texts of 100 to 1,000 bytes, a day apart; written directly, not through the store.
void WriteDiary()
{
    std::FILE* data = std::fopen(kDataFile, "wb");
    std::FILE* index = std::fopen(kIndexFile, "wb");
    std::mt19937 random(12);
    std::uniform_int_distribution<int> length(100, 1000);
    std::uniform_int_distribution<int> letter('a', 'z');
    std::int32_t offset = 0;
    std::string entry;
    std::string record;
    char text[1000];
    for (int i = 0; i < kEntries; ++i) {
        const EntryDate date = MakeEntryDate(5, 1, 1 + i % 28, 1998 + i / 365 % 100);
        const std::int32_t textLength = length(random);
        for (int j = 0; j < textLength; ++j)
            text[j] = static_cast<char>(letter(random));
        entry.clear();
        record.clear();
        AppendRawEntry(entry, record, MakeEntryHeader(date, i % 24, 0, 0, i % 5 - 2, textLength),
                       text, offset);
        std::fwrite(entry.data(), 1, entry.size(), data);
        std::fwrite(record.data(), 1, record.size(), index);
        offset += static_cast<std::int32_t>(entry.size());
    }
    std::fclose(index);
    std::fclose(data);
}

// The floor: both files read once, front to back, in large aligned blocks.
std::size_t RawRead()
{
    constexpr std::size_t kBlock = std::size_t{1} << 20;
    static std::unique_ptr<char[]> storage(new char[kBlock + 4096]);
    char* block = storage.get() + (4096 - reinterpret_cast<std::uintptr_t>(storage.get()) % 4096);
    std::size_t total = 0;
    for (const char* name : {kDataFile, kIndexFile}) {
        std::FILE* file = std::fopen(name, "rb");
        std::setvbuf(file, nullptr, _IONBF, 0);
        std::size_t got;
        while ((got = std::fread(block, 1, kBlock, file)) > 0)
            total += got + static_cast<unsigned char>(block[got - 1]);
        std::fclose(file);
    }
    return total;
}

std::size_t Check() { return CheckDiary().problems.size(); }

// A dry run on a sound diary: the whole scan, the new index built and compared.
std::size_t Repair()
{
#ifdef _WIN32
    std::FILE* nowhere = std::fopen("NUL", "w");
#else
    std::FILE* nowhere = std::fopen("/dev/null", "w");
#endif
    const int status = RepairIndex(RepairOptions{}, nowhere, nowhere);
    std::fclose(nowhere);
    return static_cast<std::size_t>(status);
}

template <class Work>
double Seconds(Work work, std::size_t& sink)
{
    const auto start = std::chrono::steady_clock::now();
    sink += work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

struct Ratios {
    double raw;  // median seconds
    double check;
    double repair;
};

// One round: the raw read, check and repair, one after the other.
Ratios MeasureRounds(int rounds, std::size_t& sink)
{
    std::vector<double> raw, check, repair;
    for (int round = 0; round < rounds; ++round) {
        const double floor = Seconds(RawRead, sink);
        raw.push_back(floor);
        check.push_back(Seconds(Check, sink) / floor);
        repair.push_back(Seconds(Repair, sink) / floor);
    }
    return {Median(raw), Median(check), Median(repair)};
}

void OpenBenchFolder()
{
    const auto folder = std::filesystem::temp_directory_path() / "tarnwell-tool-bench";
    std::filesystem::create_directories(folder);
    std::filesystem::current_path(folder);
    if (!std::filesystem::exists(kIndexFile) ||
        std::filesystem::file_size(kIndexFile) != std::uintmax_t{kEntries} * kIndexRecordLength)
        WriteDiary();
}

void Report(const Ratios& ratios)
{
    std::printf(
        "tarnwell-tool on %d entries, median of %d interleaved rounds (target: within 2x):\n",
        kEntries, kRounds);
    std::printf("  raw read of both files  %8.1f ms\n", ratios.raw * 1000);
    std::printf("  check                   %8.2fx\n", ratios.check);
    std::printf("  repair (dry run)        %8.2fx\n", ratios.repair);
}

#ifndef _WIN32
void CheckAndRepair(benchmark::State& state)
{
    OpenBenchFolder();
    std::size_t sink = 0;
    MeasureRounds(1, sink);  // the files into the page cache
    Ratios ratios{};
    for (auto _ : state)
        ratios = MeasureRounds(kRounds, sink);
    benchmark::DoNotOptimize(sink);
    state.counters["check_x"] = ratios.check;
    state.counters["repair_x"] = ratios.repair;
    Report(ratios);
}
BENCHMARK(CheckAndRepair)->Iterations(1)->Unit(benchmark::kMillisecond);
#endif

}  // namespace

#ifdef _WIN32
int main()
{
    OpenBenchFolder();
    std::size_t sink = 0;
    MeasureRounds(1, sink);
    Report(MeasureRounds(kRounds, sink));
    return sink == 0 ? 1 : 0;
}
#else
BENCHMARK_MAIN();
#endif

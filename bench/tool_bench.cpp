// check and repair of the command-line tool on 100,000 entries, each next to a
// raw sequential read of the same two files (target: within 2x); and find's
// search ignoring case and accents for a text no entry holds, next to the
// store's own byte search (the Read dialog's) for the same text (target:
// within 3x). Rounds interleaved, the median of the per-round ratios.
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <new>
#include <random>
#include <string>
#include <vector>

#include "store/diary_store.h"
#include "store/entry_search.h"
#include "tool/inspect/diary_check.h"
#include "tool/query/entry_finder.h"
#include "tool/inspect/index_repair.h"
#include "tests/support/raw_entries.h"

#ifndef _WIN32
#include <benchmark/benchmark.h>
#endif

TWMain theDiary;

namespace {

constexpr int kEntries = 100000;
constexpr int kRounds = 15;

// Plain words of one to ten letters, now and then a capital or a letter of the code page
// beyond ASCII, as a diary written in French or German holds them.
void WriteText(std::mt19937& random, char* text, int length)
{
    static const char kAccented[] = "\xe9\xe8\xe0\xe7\xfc\xf6\xdf\x9c\xf1\xf8";
    std::uniform_int_distribution<int> letter('a', 'z');
    std::uniform_int_distribution<int> wordLength(1, 10);
    std::uniform_int_distribution<int> chance(0, 63);
    int wordLeft = wordLength(random);
    for (int j = 0; j < length; ++j) {
        char c = static_cast<char>(letter(random));
        if (wordLeft-- == 0) {
            c = ' ';
            wordLeft = wordLength(random);
        } else if (chance(random) == 0) {
            c = kAccented[chance(random) % (sizeof kAccented - 1)];
        } else if (chance(random) < 3) {
            c = static_cast<char>(c - 'a' + 'A');
        }
        text[j] = c;
    }
}

// Texts of 100 to 1,000 bytes, a day apart; written directly, not through the store.
void WriteDiary()
{
    std::FILE* data = std::fopen(kDataFile, "wb");
    std::FILE* index = std::fopen(kIndexFile, "wb");
    std::mt19937 random(12);
    std::uniform_int_distribution<int> length(100, 1000);
    std::int32_t offset = 0;
    std::string entry;
    std::string record;
    char text[1000];
    for (int i = 0; i < kEntries; ++i) {
        const EntryDate date = MakeEntryDate(5, 1, 1 + i % 28, 1998 + i / 365 % 100);
        const std::int32_t textLength = length(random);
        WriteText(random, text, textLength);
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

// No entry holds it: both searches walk the whole diary. Its first letter is
// a common one, as a real word's is.
const char kNowhere[] = "Caf\xe9 au lait";

// The Read dialog's search, from the first entry.
std::size_t StoreSearch()
{
    theDiary.First();
    return static_cast<std::size_t>(SearchEntries(kNowhere, SearchDirection::Forward));
}

std::size_t FindNothing()
{
    TextQuery query({kNowhere}, MatchRule::Folded);
    std::size_t found = 0;
    FindEntries(EntryConditions{}, query, [&] { return ++found > 0; });
    return found + 1;
}

// A dry run on a sound diary: the whole scan, the new index built and compared.
std::size_t Repair()
{
    return static_cast<std::size_t>(ExitCode(RepairIndex(RepairOptions{}).status));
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
    double storeSearch;  // median seconds
    double find;         // to the store's search
};

// One round: the raw read, check and repair, one after the other.
Ratios MeasureRounds(int rounds, std::size_t& sink)
{
    std::vector<double> raw, check, repair, storeSearch, find;
    for (int round = 0; round < rounds; ++round) {
        const double floor = Seconds(RawRead, sink);
        raw.push_back(floor);
        check.push_back(Seconds(Check, sink) / floor);
        repair.push_back(Seconds(Repair, sink) / floor);
        // Which of the two searches goes first alternates from round to round.
        const double findFirst = round % 2 ? Seconds(FindNothing, sink) : 0;
        const double searchFloor = Seconds(StoreSearch, sink);
        const double findSecond = round % 2 ? 0 : Seconds(FindNothing, sink);
        storeSearch.push_back(searchFloor);
        find.push_back((findFirst + findSecond) / searchFloor);
    }
    return {Median(raw), Median(check), Median(repair), Median(storeSearch), Median(find)};
}

void OpenBenchFolder()
{
    const auto folder = std::filesystem::temp_directory_path() / "tarnwell-tool-bench-words";
    std::filesystem::create_directories(folder);
    std::filesystem::current_path(folder);
    if (!std::filesystem::exists(kIndexFile) ||
        std::filesystem::file_size(kIndexFile) != std::uintmax_t{kEntries} * kIndexRecordLength)
        WriteDiary();
    // The store opened its files where the benchmark started; the searches want these.
    theDiary.Reopen();
}

void Report(const Ratios& ratios)
{
    std::printf("tarnwell-tool on %d entries, median of %d interleaved rounds:\n", kEntries,
                kRounds);
    std::printf("  raw read of both files  %8.1f ms\n", ratios.raw * 1000);
    std::printf("  check                   %8.2fx (target: within 2x)\n", ratios.check);
    std::printf("  repair (dry run)        %8.2fx (target: within 2x)\n", ratios.repair);
    std::printf(
        "  the store's byte search %8.1f ms (the Read dialog's, for a text no entry "
        "holds)\n",
        ratios.storeSearch * 1000);
    std::printf("  find, case and accents ignored %8.2fx of it (target: within 3x)\n", ratios.find);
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
    state.counters["find_x"] = ratios.find;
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

// import on 100,000 Daylio rows and 100,000 Day One entries, each next to
// reading and parsing the same source alone: rounds interleaved, the median of
// the per-round ratios (target: within 3x).
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <random>
#include <string>
#include <system_error>
#include <vector>

#include "bench/workloads.h"
#include "store/diary_store.h"
#include "tool/formats/import_source.h"
#include "tool/formats/new_diary.h"

#ifndef _WIN32
#include <benchmark/benchmark.h>
#endif

TWMain theDiary;

namespace {

constexpr int kEntries = 100000;
constexpr int kRounds = 3;

std::string RandomText(std::mt19937& random)
{
    std::uniform_int_distribution<int> length(50, 600);
    std::uniform_int_distribution<int> letter('a', 'z');
    std::string text(static_cast<std::size_t>(length(random)), ' ');
    for (char& c : text)
        c = static_cast<char>(letter(random));
    return text;
}

void WriteSources()
{
    std::mt19937 random(19);
    const char* const moods[5] = {"awful", "bad", "meh", "good", "rad"};
    std::FILE* csv = std::fopen("daylio.csv", "wb");
    std::fputs("full_date,date,weekday,time,mood,activities,note_title,note\n", csv);
    for (int i = kEntries - 1; i >= 0; --i) {
        std::fprintf(csv, "%04d-%02d-%02d,x,x,%d:%02d pm,%s,work | sleep,,\"%s\"\n",
                     1990 + i / 3000, 1 + i / 250 % 12, 1 + i / 9 % 28, 1 + i % 12, i % 60,
                     moods[i % 5], RandomText(random).c_str());
    }
    std::fclose(csv);
    std::FILE* json = std::fopen("Journal.json", "wb");
    std::fputs("{\"metadata\":{\"version\":\"1.0\"},\"entries\":[\n", json);
    for (int i = 0; i < kEntries; ++i) {
        std::fprintf(json,
                     "%s{\"uuid\":\"%032d\",\"creationDate\":\"%04d-%02d-%02dT%02d:%02d:00Z\","
                     "\"timeZone\":\"%s\",\"starred\":false,\"tags\":[\"mood:+1\"],"
                     "\"text\":\"%s\\n\\\\.\"}\n",
                     i ? "," : "", i, 1990 + i / 3000, 1 + i / 250 % 12, 1 + i / 9 % 28, i % 24,
                     i % 60, i / 1000 % 2 ? "Europe/Berlin" : "America/Boise",
                     RandomText(random).c_str());
    }
    std::fputs("]}\n", json);
    std::fclose(json);
}

// The floor's sink: takes every entry and keeps nothing.
class CountingSink : public EntrySink {
public:
    std::size_t count = 0;
    void Take(SourceEntry& entry) override { count += entry.text.size() > 0 ? 1 : 0; }
    void Skip(const std::string&) override {}
    void ZoneNotFound(const std::string&) override {}
};

std::size_t ReadOnly(ImportReader read, const char* source)
{
    CountingSink sink;
    read(source, ImportOptions{}, sink);
    return sink.count;
}

std::size_t Import(ImportReader read, const char* source)
{
    std::error_code ignored;
    std::filesystem::remove_all("new", ignored);
    NewDiary diary("new", false);
    std::size_t written = 0;
    if (diary.Open().empty() && read(source, ImportOptions{}, diary).empty() &&
        diary.Finish().empty())
        written = diary.Report().written;
    return written;
}

template <class Work>
double Seconds(Work work, std::size_t& sink)
{
    const auto start = std::chrono::steady_clock::now();
    sink += work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

struct Ratios {
    double daylioFloor;
    double daylio;
    double dayOneFloor;
    double dayOne;
    long growthKilobytes;  // resident memory the Day One imports added
};

Ratios MeasureRounds(int rounds, std::size_t& sink)
{
    std::vector<double> daylioFloor, daylio, dayOneFloor, dayOne;
    const long residentBefore = bench::ResidentKilobytes();
    for (int round = 0; round < rounds; ++round) {
        const double csvFloor = Seconds([] { return ReadOnly(ReadDaylio, "daylio.csv"); }, sink);
        daylioFloor.push_back(csvFloor);
        daylio.push_back(Seconds([] { return Import(ReadDaylio, "daylio.csv"); }, sink) / csvFloor);
        const double jsonFloor = Seconds([] { return ReadOnly(ReadDayOne, "Journal.json"); }, sink);
        dayOneFloor.push_back(jsonFloor);
        dayOne.push_back(Seconds([] { return Import(ReadDayOne, "Journal.json"); }, sink) /
                         jsonFloor);
    }
    return {bench::Median(daylioFloor), bench::Median(daylio), bench::Median(dayOneFloor),
            bench::Median(dayOne), bench::ResidentKilobytes() - residentBefore};
}

void OpenBenchFolder()
{
    const auto folder = std::filesystem::temp_directory_path() / "tarnwell-import-bench";
    std::filesystem::create_directories(folder);
    std::filesystem::current_path(folder);
    if (!std::filesystem::exists("Journal.json"))
        WriteSources();
}

void Report(const Ratios& ratios)
{
    std::printf(
        "import of %d entries, median of %d interleaved rounds (target: within 3x of "
        "reading and parsing the source alone):\n",
        kEntries, kRounds);
    std::printf("  Daylio CSV: read and parse %8.1f ms, import %6.2fx\n", ratios.daylioFloor * 1000,
                ratios.daylio);
    std::printf("  Day One JSON: read and parse %6.1f ms, import %6.2fx\n",
                ratios.dayOneFloor * 1000, ratios.dayOne);
    // Streamed: what the imports keep is a small record per entry, never the source's texts.
    std::printf("  resident memory added by the rounds: %ld KiB (the JSON source: %lld KiB)\n",
                ratios.growthKilobytes,
                static_cast<long long>(std::filesystem::file_size("Journal.json") / 1024));
}

#ifndef _WIN32
void ImportSources(benchmark::State& state)
{
    OpenBenchFolder();
    std::size_t sink = 0;
    MeasureRounds(1, sink);
    Ratios ratios{};
    for (auto _ : state)
        ratios = MeasureRounds(kRounds, sink);
    benchmark::DoNotOptimize(sink);
    state.counters["daylio_x"] = ratios.daylio;
    state.counters["dayone_x"] = ratios.dayOne;
    Report(ratios);
}
BENCHMARK(ImportSources)->Iterations(1)->Unit(benchmark::kMillisecond);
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

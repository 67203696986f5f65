// merge of two copies of 100,000 entries that share 99,000 (the diary and a
// synced folder's conflict copy of its data file) next to its floor, a copy of
// both copies' files into a new folder flushed to the disk, in interleaved
// rounds, the median of the per-round ratios (target: within 3x).
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>
#include <vector>

#include "bench/workloads.h"
#include "store/diary_format.h"
#include "store/diary_store.h"
#include "store/stream_buffer.h"
#include "store/system_seams.h"
#include "tests/support/raw_entries.h"
#include "tool/merge/diary_merge.h"

#ifndef _WIN32
#include <benchmark/benchmark.h>
#endif

TWMain theDiary;

namespace fs = std::filesystem;

namespace {

constexpr int kEntries = 100000;
constexpr int kShared = 99000;
constexpr int kRounds = 5;
const char kCopyName[] = "TARNWLE-LAPTOP.DAT";

std::string Bytes(const char* name)
{
    std::ifstream in(name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void Write(const fs::path& name, const std::string& bytes)
{
    std::FILE* out = std::fopen(name.string().c_str(), "wb");
    std::fwrite(bytes.data(), 1, bytes.size(), out);
    std::fclose(out);
}

struct Copies {
    std::string data, index;  // the diary
    std::string other;        // the conflict copy's data file
};

// The other machine's copy: the first 99,000 entries, then 1,000 of its own.
std::string OtherMachine(const Copies& diary)
{
    IndexRecord record;
    std::memcpy(&record, diary.index.data() + std::size_t{kShared} * kIndexRecordLength,
                sizeof record);
    std::string data = diary.data.substr(0, static_cast<std::size_t>(record.offset));
    std::string index;
    for (int i = 0; i < kEntries - kShared; ++i) {
        const std::string text = "written on the laptop while apart, number " + std::to_string(i);
        const EntryHeader header =
            MakeEntryHeader(MakeEntryDate(3, 1, 1 + i % 28, 2031), i % 24, i % 60, 7, i % 5 - 2,
                            static_cast<std::int32_t>(text.size()));
        AppendRawEntry(data, index, header, text.c_str());
    }
    return data;
}

void PutCopies(const Copies& copies)
{
    std::error_code ignored;
    for (const auto& entry : fs::directory_iterator("."))
        if (entry.is_directory())
            fs::remove_all(entry.path(), ignored);
    Write(kDataFile, copies.data);
    Write(kIndexFile, copies.index);
    Write(kCopyName, copies.other);
}

// The floor: the three files copied, in large aligned blocks, into a new
// folder, each flushed to the disk.
void CopyWithFlush()
{
    const fs::path folder = "copy";
    fs::create_directories(folder);
    AlignedBlock block(std::size_t{1} << 20);
    for (const char* name : {kIndexFile, kDataFile, kCopyName}) {
        std::FILE* in = std::fopen(name, "rb");
        std::FILE* out = OpenDiskFile((folder / name).string().c_str(), "wb");
        std::setvbuf(in, nullptr, _IONBF, 0);
        std::setvbuf(out, nullptr, _IONBF, 0);
        std::size_t got;
        while ((got = std::fread(block.data(), 1, block.size(), in)) > 0)
            std::fwrite(block.data(), 1, got, out);
        FlushToDisk(out);
        std::fclose(out);
        std::fclose(in);
    }
}

void Merge()
{
    static std::time_t now = 1000000000;
    MergeRequest request;
    request.now = ++now;
    const EngineReport report = MergeDiary(request);
    if (!report.problem.empty())
        std::fprintf(stderr, "the merge failed: %s\n", report.problem.c_str());
}

template <class Work>
double Seconds(const Copies& copies, Work work)
{
    PutCopies(copies);  // untimed
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

struct Ratios {
    double copy;   // median seconds
    double merge;  // median ratio
};

Ratios MeasureRounds(const Copies& copies, int rounds)
{
    std::vector<double> copy, merge;
    for (int round = 0; round < rounds; ++round) {
        double copySeconds = 0, mergeSeconds = 0;
        // The order turns from round to round: neither side always finds the cache warm.
        if (round % 2 == 0) {
            copySeconds = Seconds(copies, CopyWithFlush);
            mergeSeconds = Seconds(copies, Merge);
        } else {
            mergeSeconds = Seconds(copies, Merge);
            copySeconds = Seconds(copies, CopyWithFlush);
        }
        copy.push_back(copySeconds);
        merge.push_back(mergeSeconds / copySeconds);
    }
    return {Median(copy), Median(merge)};
}

void Report(const Ratios& ratios)
{
    std::printf("merge of two copies of %d entries sharing %d, median of %d interleaved rounds:\n",
                kEntries, kShared, kRounds);
    std::printf("  copy of both copies' files, flushed %8.1f ms\n", ratios.copy * 1000);
    std::printf(
        "  merge                               %8.2fx of the copy (target: within 3x): %s\n",
        ratios.merge, ratios.merge <= 3.0 ? "met" : "NOT met");
}

Ratios Run()
{
    bench::MakeDiary(kEntries);
    Copies copies;
    copies.data = Bytes(kDataFile);
    copies.index = Bytes(kIndexFile);
    copies.other = OtherMachine(copies);
    // A folder of its own: the workloads keep the diary they made open for
    // their reads, and Windows moves no file another handle holds.
    const fs::path folder = bench::DiaryFolder() + "-merge";
    bench::RemoveDiary();
    theDiary.CloseFiles();
    fs::create_directories(folder);
    const fs::path before = fs::current_path();
    fs::current_path(folder);
    MeasureRounds(copies, 1);  // the files into the page cache
    const Ratios ratios = MeasureRounds(copies, kRounds);
    fs::current_path(before);
    std::error_code ignored;
    fs::remove_all(folder, ignored);
    return ratios;
}

#ifndef _WIN32
void MergeNextToItsFloor(benchmark::State& state)
{
    Ratios ratios{};
    for (auto _ : state)
        ratios = Run();
    state.counters["merge_x"] = ratios.merge;
    Report(ratios);
}
BENCHMARK(MergeNextToItsFloor)->Iterations(1)->Unit(benchmark::kMillisecond);
#endif

}  // namespace

#ifdef _WIN32
int main()
{
    Report(Run());
    return 0;
}
#else
BENCHMARK_MAIN();
#endif

#include "bench/append_workload.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <vector>

#include "store/byte_operations.h"
#include "store/diary_store.h"
#include "store/system_seams.h"

namespace bench {
namespace {

bool HandToTheSystem(std::FILE* file) { return std::fflush(file) == 0; }

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0.0 : values[values.size() / 2];
}

}  // namespace

void OpenAppendDiary()
{
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / "tarnwell-bench-append";
    theDiary.CloseFiles();
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    std::filesystem::current_path(folder);
    theDiary.Reopen();
}

double AppendMs(bool toDisk)
{
    // About what one sitting's entry holds.
    constexpr std::int32_t kTextLength = 600;
    std::memset(entryText, 'a', kTextLength);
    ScrambleBytes(entryText, kTextLength);
    theDiary.currentHeader.textLength = kTextLength;
    theDiary.currentHeader.mood = 1;
    DiskCalls calls{};
    if (!toDisk)
        calls.flushToDisk = HandToTheSystem;
    const DiskCalls previous = SetDiskCalls(calls);
    const auto start = std::chrono::steady_clock::now();
    const int result = theDiary.AppendEntry();
    const auto elapsed = std::chrono::steady_clock::now() - start;
    SetDiskCalls(previous);
    if (result != 0)
        std::fprintf(stderr, "append failed\n");
    return std::chrono::duration<double, std::milli>(elapsed).count();
}

AppendCost MeasureAppendCost(int rounds)
{
    std::vector<double> toDisk, handed, ratios;
    AppendMs(true);
    AppendMs(false);
    for (int round = 0; round < rounds; ++round) {
        const bool diskFirst = round % 2 == 0;
        const double first = AppendMs(diskFirst);
        const double second = AppendMs(!diskFirst);
        const double disk = diskFirst ? first : second;
        const double floor = diskFirst ? second : first;
        toDisk.push_back(disk);
        handed.push_back(floor);
        if (floor > 0)
            ratios.push_back(disk / floor);
    }
    return {Median(toDisk), Median(handed), Median(ratios)};
}

}  // namespace bench

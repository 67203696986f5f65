#include "bench/workloads.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <new>
#include <random>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#include <psapi.h>
#endif

#include "graph/mood_statistics.h"
#include "store/diary_store.h"
#include "store/entry_search.h"
#include "store/system_seams.h"
#include "store/text_export.h"

namespace bench {
namespace {

namespace fs = std::filesystem;

fs::path DiaryFolder(int entries) { return fs::temp_directory_path() / DiaryFolderName(entries); }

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

std::size_t ReadAll(const char* name, std::FILE* copy)
{
    static std::vector<char> buffer(1 << 16);
    std::size_t total = 0;
    if (std::FILE* file = std::fopen(name, "rb")) {
        std::size_t got;
        while ((got = std::fread(buffer.data(), 1, buffer.size(), file)) > 0) {
            total += got;
            if (copy)
                std::fwrite(buffer.data(), 1, got, copy);
        }
        std::fclose(file);
    }
    return total;
}

}  // namespace

std::string DiaryFolderName(int entries) { return "tarnwell-bench-" + std::to_string(entries); }

void OpenDiary(int entries)
{
    static int opened = -1;
    if (opened == entries)
        return;
    const fs::path folder = DiaryFolder(entries);
    const bool exists = fs::exists(folder / "TARNWLI.DAT") &&
                        fs::file_size(folder / "TARNWLI.DAT") == 28u * static_cast<unsigned>(entries);
    theDiary.~TWMain();
    if (!exists)
        fs::remove_all(folder);
    fs::create_directories(folder);
    fs::current_path(folder);
    new (&theDiary) TWMain();
    if (!exists) {
        // Built with the bytes only handed to the system: two flushes to the disk
        // per entry would make the first run minutes longer and time nothing.
        DiskCalls handOnly{};
        handOnly.flushToDisk = [](std::FILE* file) { return std::fflush(file) == 0; };
        const DiskCalls previous = SetDiskCalls(handOnly);
        std::mt19937 random(static_cast<unsigned>(entries));
        for (int i = 0; i < entries; ++i)
            AppendRandomEntry(random);
        SetDiskCalls(previous);
    }
    opened = entries;
}

std::size_t RawRead() { return ReadAll("TARNWLI.DAT", nullptr) + ReadAll("TARNWLE.DAT", nullptr); }

std::size_t RawCopy()
{
    std::FILE* copy = std::fopen("COPY.BIN", "w+b");
    const std::size_t total = ReadAll("TARNWLI.DAT", nullptr) + ReadAll("TARNWLE.DAT", copy);
    if (copy)
        std::fclose(copy);
    return total;
}

int Walk()
{
    int count = theDiary.First() == 0 ? 1 : 0;
    while (theDiary.Next() == 0)
        ++count;
    return count;
}

int Recompute()
{
    std::int32_t barCount = 0;
    std::int32_t barMoods[kMaxBars + 1] = {};
    graphDirty = 1;
    UpdateMoodStatistics(barCount, barMoods);
    return entryCount;
}

int SearchNothing()
{
    // The Read dialog's own search, from the first entry.
    theDiary.First();
    return SearchEntries("no entry holds this", SearchDirection::Forward);
}

int StepToLast()
{
    int steps = 0;
    theDiary.First();
    while (theDiary.Next() == 0)
        ++steps;
    return steps;
}

bool Export() { return ExportDiaryToText() == ExportResult::Written; }

long ResidentKilobytes()
{
#ifdef _WIN32
    PROCESS_MEMORY_COUNTERS counters{};
    counters.cb = sizeof counters;
    if (GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters))
        return static_cast<long>(counters.WorkingSetSize / 1024);
    return 0;
#else
    long pages = 0, resident = 0;
    if (std::FILE* statm = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(statm, "%ld %ld", &pages, &resident) != 2)
            resident = 0;
        std::fclose(statm);
    }
    return resident * 4;
#endif
}

}  // namespace bench

#include "bench/workloads.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

#ifdef _WIN32
#include <windows.h>
#include <psapi.h>
#else
#include <unistd.h>
#endif

#include "graph/mood_statistics.h"
#include "store/byte_operations.h"
#include "store/diary_store.h"
#include "store/entry_search.h"
#include "store/stream_buffer.h"
#include "store/system_seams.h"
#include "store/text_export.h"
#include "tests/support/raw_entries.h"

namespace bench {
namespace {

namespace fs = std::filesystem;

fs::path currentFolder;
fs::path folderBefore;

// A fast generator (xorshift64*): the largest diary holds half a billion letters.
class RandomBits {
public:
    explicit RandomBits(std::uint64_t seed) : state(seed * 0x9E3779B97F4A7C15ULL + 1) {}
    std::uint32_t Below(std::uint32_t bound)
    {
        state ^= state >> 12;
        state ^= state << 25;
        state ^= state >> 27;
        const std::uint64_t bits = (state * 0x2545F4914F6CDD1DULL) >> 32;
        return static_cast<std::uint32_t>(bits * bound >> 32);
    }

private:
    std::uint64_t state;
};

// Appends go through the store one flushed entry at a time, which would make
// the million-entry diary take minutes: the bytes are laid out here instead.
class DiaryWriter {
public:
    DiaryWriter() : data(std::fopen(kDataFile, "wb")), index(std::fopen(kIndexFile, "wb"))
    {
        dataBuffer = GiveStreamBuffer(data);
        indexBuffer = GiveStreamBuffer(index);
    }
    ~DiaryWriter()
    {
        if (index)
            std::fclose(index);
        if (data)
            std::fclose(data);
    }
    DiaryWriter(const DiaryWriter&) = delete;
    DiaryWriter& operator=(const DiaryWriter&) = delete;

    void Append(int number, RandomBits& random)
    {
        const int day = number / 24;  // an entry an hour
        const EntryDate date =
            MakeEntryDate(day % 7, day / 28 % 12 + 1, day % 28 + 1, 1998 + day / 336 % 8000);
        const Mood mood = static_cast<Mood>(random.Below(5)) - 2;
        const std::int32_t length = 100 + static_cast<std::int32_t>(random.Below(901));
        char text[1000];
        for (int i = 0; i < length; ++i)
            text[i] = static_cast<char>('a' + random.Below(26));
        const EntryHeader header =
            MakeEntryHeader(date, number % 24, number % 60, number * 7 % 60, mood, length);
        dataBytes.clear();
        indexBytes.clear();
        AppendRawEntry(dataBytes, indexBytes, header, text, static_cast<std::int32_t>(dataSize));
        std::fwrite(dataBytes.data(), dataBytes.size(), 1, data);
        std::fwrite(indexBytes.data(), indexBytes.size(), 1, index);
        dataSize += dataBytes.size();
    }

private:
    std::FILE* data;
    std::FILE* index;
    AlignedBlock dataBuffer;
    AlignedBlock indexBuffer;
    std::size_t dataSize = 0;
    std::string dataBytes;
    std::string indexBytes;
};

// The floors read the diary through streams opened once, as the store keeps
// its own open, set up as the store sets up its own.
struct OpenFile {
    std::FILE* file = nullptr;
    AlignedBlock buffer;
    void Open(const char* name)
    {
        Close();
        file = std::fopen(name, "rb");
        buffer = GiveStreamBuffer(file);
    }
    void Close()
    {
        if (file)
            std::fclose(file);
        file = nullptr;
        buffer = AlignedBlock();
    }
};
OpenFile dataCopy;
OpenFile indexCopy;

// Reads a whole file from its start in blocks the size of the store's, into
// memory at a page boundary.
template <class UseBlock>
void ReadFile(const OpenFile& open, UseBlock use)
{
    static AlignedBlock block(kStreamBufferBytes);
    if (!open.file || std::fseek(open.file, 0, SEEK_SET) != 0)
        return;
    std::size_t got;
    while ((got = std::fread(block.data(), 1, block.size(), open.file)) > 0)
        use(block.data(), got);
}

void Ignore(const char*, std::size_t) {}

double Milliseconds(std::chrono::steady_clock::duration duration)
{
    return std::chrono::duration<double, std::milli>(duration).count();
}

}  // namespace

std::uintmax_t FreeDiskBytes()
{
    std::error_code error;
    const fs::space_info space = fs::space(fs::temp_directory_path(), error);
    return error ? 0 : space.available;
}

void MakeDiary(int entries)
{
    RemoveDiary();
    folderBefore = fs::current_path();
#ifdef _WIN32
    const unsigned long process = GetCurrentProcessId();
#else
    const auto process = static_cast<unsigned long>(getpid());
#endif
    currentFolder = fs::temp_directory_path() /
                    ("tarnwell-bench-" + std::to_string(process) + "-" + std::to_string(entries));
    fs::remove_all(currentFolder);
    fs::create_directories(currentFolder);
    fs::current_path(currentFolder);
    {
        DiaryWriter writer;
        RandomBits random(static_cast<std::uint64_t>(entries));
        for (int i = 0; i < entries; ++i)
            writer.Append(i, random);
    }
    theDiary.Reopen();
    dataCopy.Open(kDataFile);
    indexCopy.Open(kIndexFile);
}

void RemoveDiary()
{
    if (currentFolder.empty())
        return;
    dataCopy.Close();
    indexCopy.Close();
    theDiary.CloseFiles();
    fs::current_path(folderBefore);
    std::error_code ignored;
    fs::remove_all(currentFolder, ignored);
    currentFolder.clear();
    theDiary.Reopen();  // on the folder before, where the benchmark started
}

std::string DiaryFolder() { return currentFolder.string(); }

void RawRead()
{
    ReadFile(indexCopy, Ignore);
    ReadFile(dataCopy, Ignore);
}

void ReadAndUnscramble()
{
    ReadFile(indexCopy, Ignore);
    ReadFile(dataCopy, [](const char* bytes, std::size_t size) {
        for (std::size_t at = 0; at < size; at += kMaxReadText) {
            const std::size_t count = std::min<std::size_t>(kMaxReadText, size - at);
            ScrambleCopy(entryText, bytes + at, count);
        }
    });
}

// Made as the export makes its file: a temporary file beside the final name
// through a stream set up as the export's, whole blocks handed to it, flushed to
// the disk before the close, then put in place in one step.
void RawCopy()
{
    const std::string temporary = std::string("COPY.BIN") + kTemporarySuffix;
    std::FILE* copy = OpenDiskFile(temporary.c_str(), "w+b");
    if (!copy)
        return;
    const AlignedBlock buffer = GiveStreamBuffer(copy);
    ReadFile(indexCopy, Ignore);
    ReadFile(dataCopy,
             [copy](const char* bytes, std::size_t size) { std::fwrite(bytes, size, 1, copy); });
    FlushToDisk(copy);
    std::fclose(copy);
    ReplaceDiskFile(temporary.c_str(), "COPY.BIN");
}

void Walk()
{
    if (theDiary.First() == 0)
        while (theDiary.Next() == 0) {
        }
}

void Recompute()
{
    std::int32_t barCount = 0;
    std::int32_t barMoods[kMaxBars + 1] = {};
    ForgetCountedEntries();
    graphDirty = 1;
    UpdateMoodStatistics(barCount, barMoods);
}

void RecomputeKept()
{
    std::int32_t barCount = 0;
    std::int32_t barMoods[kMaxBars + 1] = {};
    graphDirty = 1;
    UpdateMoodStatistics(barCount, barMoods);
}

void StepOnce()
{
    theDiary.First();
    theDiary.Next();
}

void SearchNothing()
{
    // The Read dialog's own search, from the first entry.
    theDiary.First();
    SearchEntries("no entry holds this", SearchDirection::Forward);
}

void StepToLast()
{
    theDiary.First();
    theDiary.Last();
}

void Export() { ExportDiaryToText(); }

void RemoveOutputs()
{
    std::error_code ignored;
    fs::remove(kExportFileName, ignored);
    fs::remove("COPY.BIN", ignored);
}

const Workload kWorkloads[] = {
    {"Walk", Walk, RawRead, "the raw read", 1.7},
    {"Recompute", Recompute, RawRead, "the raw read", 1.7},
    {"SearchNothing", SearchNothing, RawRead, "the raw read", 2.0},
    {"Export", Export, RawCopy, "the bare copy", 1.25},
    // What a paint, a resize step or a dialog close with the graph open costs
    // while nothing was added (three Firsts and one step to the last entry,
    // each reading a block of both files), and ">>": a few steps, not a walk.
    {"RecomputeKept", RecomputeKept, StepOnce, "First + Next", 5.0},
    {"StepToLast", StepToLast, StepOnce, "First + Next", 3.0},
    // The floors themselves beside the raw read, for the record.
    {"ReadUnscramble", ReadAndUnscramble, RawRead, "the raw read", 0},
    {"RawCopy", RawCopy, RawRead, "the raw read", 0},
};
const std::size_t kWorkloadCount = sizeof kWorkloads / sizeof kWorkloads[0];

int RoundsFor(int entries, bool underWine)
{
    if (entries >= 1000000)
        return underWine ? 5 : 7;
    if (entries >= 100000)
        return underWine ? 9 : 15;
    return underWine ? 15 : 21;
}

double MillisecondsOf(void (*work)())
{
    const auto start = std::chrono::steady_clock::now();
    work();
    const double elapsed = Milliseconds(std::chrono::steady_clock::now() - start);
    RemoveOutputs();
    return elapsed;
}

Rounds Measure(void (*work)(), void (*floor)(), int rounds)
{
    MillisecondsOf(floor);
    MillisecondsOf(work);
    Rounds result;
    for (int round = 0; round < rounds; ++round) {
        double workMs;
        double floorMs;
        if (round % 2 == 0) {
            floorMs = MillisecondsOf(floor);
            workMs = MillisecondsOf(work);
        } else {
            workMs = MillisecondsOf(work);
            floorMs = MillisecondsOf(floor);
        }
        result.workMs.push_back(workMs);
        result.floorMs.push_back(floorMs);
        result.ratios.push_back(floorMs > 0 ? workMs / floorMs : 0);
    }
    return result;
}

double Median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const std::size_t middle = values.size() / 2;
    return values.size() % 2 == 1 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

void PrintRatio(const char* name, int entries, double ratio, const char* floorName, double target)
{
    std::printf("  %-14s %7d entries: %5.2fx %-14s", name, entries, ratio, floorName);
    if (target > 0)
        std::printf(" (target %.2fx: %s)", target, ratio <= target ? "met" : "NOT met");
    else
        std::printf(" (a floor: no target)");
    std::printf("\n");
}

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
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
#endif
}

}  // namespace bench

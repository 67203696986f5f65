// What sealing costs, each next to its floor in one run (medians of
// interleaved rounds): opening the key at the parameters this machine gets,
// the walks of every entry (the Read dialog's steps, the graph's full
// recomputation, the export) of a sealed diary next to the same walks of the
// plain one, a sealed save next to a plain save (both flushed to the disk),
// and seal next to a flushed copy of the diary's files.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/workloads.h"
#include "sealed/diary_key.h"
#include "store/byte_operations.h"
#include "store/diary_store.h"
#include "store/system_seams.h"
#include "store/write_beside.h"
#include "tool/sealing/diary_sealing.h"

TWMain theDiary(TWMain::LeaveFilesClosed{});

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

double Since(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

void WriteFile(const fs::path& path, const std::string& bytes)
{
    std::FILE* file = std::fopen(path.string().c_str(), "wb");
    std::fwrite(bytes.data(), 1, bytes.size(), file);
    std::fclose(file);
}

std::string ReadFile(const fs::path& path)
{
    std::string bytes;
    std::FILE* file = std::fopen(path.string().c_str(), "rb");
    char block[65536];
    std::size_t got;
    while ((got = std::fread(block, 1, sizeof block, file)) > 0)
        bytes.append(block, got);
    std::fclose(file);
    return bytes;
}

void Fill(SecretText& secret, const char* text)
{
    for (; *text; ++text)
        secret.Append(*text);
}

// One piece of work on the diary in `folder`, opened untimed.
double WorkMs(const fs::path& folder, void (*work)())
{
    fs::current_path(folder);
    theDiary.Reopen();
    const auto start = Clock::now();
    work();
    const double ms = Since(start);
    theDiary.CloseFiles();
    bench::RemoveOutputs();
    return ms;
}

double SaveMs(const fs::path& folder)
{
    fs::current_path(folder);
    theDiary.Reopen();
    const char text[] = "A day like the others, saved flushed to the disk.";
    std::memcpy(entryText, text, sizeof text - 1);
    ScrambleBytes(entryText, sizeof text - 1);
    theDiary.currentHeader.textLength = sizeof text - 1;
    theDiary.currentHeader.mood = 1;
    const auto start = Clock::now();
    theDiary.AppendEntry();
    const double ms = Since(start);
    theDiary.CloseFiles();
    return ms;
}

double FlushedCopyMs(const fs::path& from, const fs::path& to)
{
    const auto start = Clock::now();
    fs::current_path(to);
    for (const char* name : {kDataFile, kIndexFile}) {
        const std::string bytes = ReadFile(from / name);
        WriteBesideAndReplace(
            name,
            [&](std::FILE* file) {
                return std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
            },
            StreamBuffering::Large);
    }
    return Since(start);
}

void CopyDiary(const fs::path& from, const fs::path& to)
{
    fs::create_directories(to);
    fs::remove(to / kKeyFileName);
    for (const char* name : {kDataFile, kIndexFile})
        WriteFile(to / name, ReadFile(from / name));
}

struct SealedWork {
    const char* name;
    void (*work)();
    double target;
};

// The walks a sealed diary must make as fast as a plain one: every entry
// stepped onto (the Read dialog's), the graph's full recomputation, and the
// export (the program's and the tool's).
const SealedWork kWalks[] = {
    {"Walk", bench::Walk, 1.5},
    {"Recompute", bench::Recompute, 1.5},
    {"Export", bench::Export, 1.5},
};

void Measure(int entries, int rounds)
{
    // The store benchmark's diary (texts of 100 to 1,000 letters), and the
    // same entries sealed beside it.
    bench::MakeDiary(entries);
    const fs::path plain = bench::DiaryFolder();
    theDiary.CloseFiles();
    const fs::path sealed = plain.string() + "-sealed";
    const fs::path copy = plain.string() + "-copy";
    fs::create_directories(copy);

    std::vector<double> sealRatios, sealMs, copyMs;
    SecretText passphrase;
    Fill(passphrase, "bench");
    for (int round = 0; round < 3; ++round) {
        CopyDiary(plain, sealed);
        fs::current_path(sealed);
        // The least work factor: the derivation is measured on its own above.
        auto start = Clock::now();
        SealDiaryHere(passphrase, KdfParameters{10, 1});
        sealMs.push_back(Since(start));
        copyMs.push_back(FlushedCopyMs(plain, copy));
        sealRatios.push_back(sealMs.back() / copyMs.back());
    }
    std::printf("seal of %d entries: %.1f ms, a flushed copy of its files %.1f ms\n", entries,
                bench::Median(sealMs), bench::Median(copyMs));
    bench::PrintRatio("seal", entries, bench::Median(sealRatios), "a flushed copy", 3.0);

    DiaryKey opened;
    OpenKeyFile(ReadFile(sealed / kKeyFileName), "bench", 5, opened);
    UseDiaryKey(&opened);
    for (const SealedWork& walk : kWalks) {
        std::vector<double> ratios, plainMs, sealedMs;
        for (int round = 0; round < rounds; ++round) {
            const bool plainFirst = round % 2 == 0;
            const double a = WorkMs(plainFirst ? plain : sealed, walk.work);
            const double b = WorkMs(plainFirst ? sealed : plain, walk.work);
            plainMs.push_back(plainFirst ? a : b);
            sealedMs.push_back(plainFirst ? b : a);
            ratios.push_back(sealedMs.back() / plainMs.back());
        }
        std::printf("%s of %d entries: sealed %.1f ms, plain %.1f ms\n", walk.name, entries,
                    bench::Median(sealedMs), bench::Median(plainMs));
        bench::PrintRatio(walk.name, entries, bench::Median(ratios), "the plain diary's",
                          walk.target);
    }

    if (entries == 100000) {
        std::vector<double> saveRatios, plainSave, sealedSave;
        for (int round = 0; round < 51; ++round) {
            const bool plainFirst = round % 2 == 0;
            const double a = SaveMs(plainFirst ? plain : sealed);
            const double b = SaveMs(plainFirst ? sealed : plain);
            plainSave.push_back(plainFirst ? a : b);
            sealedSave.push_back(plainFirst ? b : a);
            saveRatios.push_back(sealedSave.back() / plainSave.back());
        }
        std::printf("Save, flushed to the disk: sealed %.3f ms, plain %.3f ms\n",
                    bench::Median(sealedSave), bench::Median(plainSave));
        bench::PrintRatio("save", entries, bench::Median(saveRatios), "a plain save", 1.1);
    }
    UseDiaryKey(nullptr);
    fs::current_path(plain);
    std::error_code ignored;
    fs::remove_all(sealed, ignored);
    fs::remove_all(copy, ignored);
    bench::RemoveDiary();
}

}  // namespace

int main(int argc, char** argv)
{
    SetSystemMessage([](const char* text) { std::fprintf(stderr, "%s\n", text); });

    const KdfParameters parameters = CalibratedKdfParameters();
    DiaryKey key;
    key.MakeNew();
    const std::string keyFile = WrapDiaryKey(key, "bench", 5, parameters);
    std::vector<double> openMs;
    for (int round = 0; round < 3; ++round) {
        DiaryKey opened;
        const auto start = Clock::now();
        OpenKeyFile(keyFile, "bench", 5, opened);
        openMs.push_back(Since(start));
    }
    const double open = bench::Median(openMs);
    std::printf(
        "Opening the key at the parameters chosen here (N = 2^%d, r = 8, p = %d): "
        "%.0f ms (target 250 to 1000 ms: %s)\n",
        parameters.logN, parameters.p, open, open >= 250 && open <= 1000 ? "met" : "NOT met");

    // --quick: the 100,000 entries alone.
    const bool quick = argc > 1 && std::string(argv[1]) == "--quick";
    Measure(100000, 7);
    if (quick)
        return 0;
    if (bench::FreeDiskBytes() < bench::kRoomForTheLargest)
        std::printf("1000000 entries skipped: less than 2 GB free for the diaries\n");
    else
        Measure(1000000, 5);
    return 0;
}

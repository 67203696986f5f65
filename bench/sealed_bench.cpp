// What sealing costs, each next to its floor in one run (medians of
// interleaved rounds): opening the key at the parameters this machine gets,
// a walk of every entry of a sealed diary next to the same walk of the plain
// one, a sealed save next to a plain save (both flushed to the disk), and
// seal next to a flushed copy of the diary's files.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "sealed/diary_key.h"
#include "store/byte_operations.h"
#include "store/diary_store.h"
#include "store/system_seams.h"
#include "store/write_beside.h"
#include "tests/support/raw_entries.h"
#include "tool/sealing/diary_sealing.h"

TWMain theDiary(TWMain::LeaveFilesClosed{});

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

double Since(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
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

void MakePlainDiary(const fs::path& folder, int entries)
{
    std::string data, index;
    const std::string text(180, 'd');
    for (int i = 0; i < entries; ++i) {
        const EntryHeader header =
            MakeEntryHeader(MakeEntryDate(i % 7, 1 + i % 12, 1 + i % 28, 1998 + i / 5000), 9,
                            i % 60, 7, i % 5 - 2, static_cast<std::int32_t>(text.size()));
        AppendRawEntry(data, index, header, text.data());
    }
    fs::create_directories(folder);
    WriteFile(folder / kDataFile, data);
    WriteFile(folder / kIndexFile, index);
}

void Fill(SecretText& secret, const char* text)
{
    for (; *text; ++text)
        secret.Append(*text);
}

double WalkMs(const fs::path& folder)
{
    fs::current_path(folder);
    const auto start = Clock::now();
    theDiary.Reopen();
    long long moods = 0;
    if (theDiary.First() == 0) {
        do
            moods += theDiary.currentHeader.mood;
        while (theDiary.Next() == 0);
    }
    const double ms = Since(start);
    theDiary.CloseFiles();
    if (moods == 42)
        std::printf(" ");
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

void Walks(const fs::path& root, int entries, const DiaryKey& key)
{
    const fs::path plain = root / ("plain-" + std::to_string(entries));
    const fs::path sealed = root / ("sealed-" + std::to_string(entries));
    const fs::path copy = root / ("copy-" + std::to_string(entries));
    MakePlainDiary(plain, entries);
    MakePlainDiary(sealed, 0);
    fs::create_directories(copy);

    std::vector<double> sealMs, copyMs;
    for (int round = 0; round < 3; ++round) {
        fs::remove(sealed / kKeyFileName);
        for (const char* name : {kDataFile, kIndexFile})
            WriteFile(sealed / name, ReadFile(plain / name));
        fs::current_path(sealed);
        SecretText passphrase;
        Fill(passphrase, "bench");
        const auto start = Clock::now();
        SealDiaryHere(passphrase, KdfParameters{10, 1});
        sealMs.push_back(Since(start));
        copyMs.push_back(FlushedCopyMs(plain, copy));
    }
    // The walk's key: the one the last seal made.
    DiaryKey opened;
    OpenKeyFile(ReadFile(sealed / kKeyFileName), "bench", 5, opened);
    UseDiaryKey(&opened);
    std::vector<double> ratios, plainMs, sealedMs;
    for (int round = 0; round < 7; ++round) {
        const bool plainFirst = round % 2 == 0;
        const double a = WalkMs(plainFirst ? plain : sealed);
        const double b = WalkMs(plainFirst ? sealed : plain);
        plainMs.push_back(plainFirst ? a : b);
        sealedMs.push_back(plainFirst ? b : a);
        ratios.push_back(sealedMs.back() / plainMs.back());
    }
    std::printf("Walk of %d entries: sealed %.1f ms, plain %.1f ms: %.2fx\n", entries,
                Median(sealedMs), Median(plainMs), Median(ratios));
    std::vector<double> sealRatios;
    for (std::size_t i = 0; i < sealMs.size(); ++i)
        sealRatios.push_back(sealMs[i] / copyMs[i]);
    std::printf("seal of %d entries: %.1f ms, a flushed copy of its files %.1f ms: %.2fx\n",
                entries, Median(sealMs), Median(copyMs), Median(sealRatios));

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
        std::printf("Save, flushed to the disk: sealed %.3f ms, plain %.3f ms: %.2fx\n",
                    Median(sealedSave), Median(plainSave), Median(saveRatios));
    }
    UseDiaryKey(nullptr);
    (void)key;
}

}  // namespace

int main(int argc, char** argv)
{
    SetSystemMessage([](const char* text) { std::fprintf(stderr, "%s\n", text); });
    const fs::path root =
        fs::temp_directory_path() / ("tarnwell-sealed-bench-" + std::to_string(std::rand()));
    fs::create_directories(root);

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
    std::printf(
        "Opening the key at the parameters chosen here (N = 2^%d, r = 8, p = %d): %.0f ms\n",
        parameters.logN, parameters.p, Median(openMs));

    const bool large = argc > 1 && std::string(argv[1]) == "--million";
    Walks(root, 100000, key);
    if (large)
        Walks(root, 1000000, key);
    fs::current_path(fs::temp_directory_path());
    fs::remove_all(root);
    return 0;
}

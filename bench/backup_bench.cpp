// backup on 100,000 entries next to its floors, in interleaved rounds, each
// figure the median of the per-round ratios:
//  - plain, next to copying the two files into a new folder and flushing them
//    to the disk (target: within 1.5x);
//  - encrypted, next to that copy plus the key derivation the passphrase
//    needs (scrypt at the default work factor; target: within 2x).
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "bench/workloads.h"
#include "store/diary_store.h"
#include "store/stream_buffer.h"
#include "store/system_seams.h"
#include "tool/age/age_format.h"
#include "tool/backup/backup_take.h"
#include "tool/age/crypto_primitives.h"

#ifndef _WIN32
#include <benchmark/benchmark.h>
#endif

TWMain theDiary;

namespace fs = std::filesystem;

namespace {

constexpr int kEntries = 100000;
constexpr int kRounds = 7;
const char kPassphrase[] = "a passphrase for the benchmark";

fs::path Destination()
{
    return fs::path(bench::DiaryFolder()).parent_path() / "tarnwell-bench-backups";
}

// The floor: both files copied, in large aligned blocks, into a new folder,
// each flushed to the disk.
void CopyWithFlush()
{
    const fs::path folder = Destination() / "copy";
    fs::create_directories(folder);
    AlignedBlock block(std::size_t{1} << 20);
    for (const char* name : {"TARNWLI.DAT", "TARNWLE.DAT"}) {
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

void DeriveKey()
{
    const unsigned char salt[44] = {};
    SymmetricKey key{};
    ScryptKey(kPassphrase, sizeof kPassphrase - 1, salt, sizeof salt, kDefaultWorkFactor, key);
}

void Backup(bool encrypt)
{
    static std::time_t now = 1000000000;
    BackupRequest request;
    request.destination = Destination().string();
    request.encrypt = encrypt;
    request.now = ++now;
    SecretText passphrase;
    for (const char* c = kPassphrase; *c; ++c)
        passphrase.Append(*c);
    if (TakeBackup(request, passphrase).status != ExitStatus::Sound)
        std::fprintf(stderr, "the backup failed\n");
}

void Clear()
{
    std::error_code ignored;
    fs::remove_all(Destination(), ignored);
    fs::create_directories(Destination());
}

template <class Work>
double Seconds(Work work)
{
    const auto start = std::chrono::steady_clock::now();
    work();
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    Clear();  // untimed
    return seconds;
}

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

struct Ratios {
    double copy;  // median seconds
    double derive;
    double plain;
    double encrypted;
};

Ratios MeasureRounds(int rounds)
{
    std::vector<double> copy, derive, plain, encrypted;
    for (int round = 0; round < rounds; ++round) {
        // The order turns from round to round: neither side always finds the cache warm.
        double copySeconds = 0, plainSeconds = 0, encryptedSeconds = 0, deriveSeconds = 0;
        if (round % 2 == 0) {
            copySeconds = Seconds(CopyWithFlush);
            plainSeconds = Seconds([] { Backup(false); });
            deriveSeconds = Seconds(DeriveKey);
            encryptedSeconds = Seconds([] { Backup(true); });
        } else {
            encryptedSeconds = Seconds([] { Backup(true); });
            deriveSeconds = Seconds(DeriveKey);
            plainSeconds = Seconds([] { Backup(false); });
            copySeconds = Seconds(CopyWithFlush);
        }
        copy.push_back(copySeconds);
        derive.push_back(deriveSeconds);
        plain.push_back(plainSeconds / copySeconds);
        encrypted.push_back(encryptedSeconds / (copySeconds + deriveSeconds));
    }
    return {Median(copy), Median(derive), Median(plain), Median(encrypted)};
}

void Report(const Ratios& ratios)
{
    std::printf("backup of %d entries, median of %d interleaved rounds:\n", kEntries, kRounds);
    std::printf("  copy of both files, flushed    %8.1f ms\n", ratios.copy * 1000);
    std::printf("  key derivation (scrypt 2^%d)   %8.1f ms\n", kDefaultWorkFactor,
                ratios.derive * 1000);
    std::printf("  backup                         %8.2fx of the copy (target: within 1.5x): %s\n",
                ratios.plain, ratios.plain <= 1.5 ? "met" : "NOT met");
    std::printf(
        "  backup --encrypt               %8.2fx of the copy and the derivation (target: within "
        "2x): %s\n",
        ratios.encrypted, ratios.encrypted <= 2.0 ? "met" : "NOT met");
}

Ratios Run()
{
    StartCryptoLibrary();
    bench::MakeDiary(kEntries);
    theDiary.CloseFiles();
    Clear();
    MeasureRounds(1);  // the files into the page cache
    const Ratios ratios = MeasureRounds(kRounds);
    std::error_code ignored;
    fs::remove_all(Destination(), ignored);
    bench::RemoveDiary();
    return ratios;
}

#ifndef _WIN32
void BackupNextToItsFloors(benchmark::State& state)
{
    Ratios ratios{};
    for (auto _ : state)
        ratios = Run();
    state.counters["plain_x"] = ratios.plain;
    state.counters["encrypted_x"] = ratios.encrypted;
    Report(ratios);
}
BENCHMARK(BackupNextToItsFloors)->Iterations(1)->Unit(benchmark::kMillisecond);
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

// The Windows build's speed under Wine: the same work as the native benchmarks,
// each next to its floor on the same files in interleaved rounds, and the
// start-up of TARNWL.EXE on the largest diary next to the same on an empty one
// and next to a minimal Win32 program. Prints medians of per-round ratios.
#include <windows.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "bench/graph_steps.h"
#include "bench/workloads.h"
#include "store/diary_store.h"
#include "store/system_seams.h"

TWMain theDiary;

namespace {

using Clock = std::chrono::steady_clock;

constexpr const char* kFrameCaption = "Tarnwell *** v0.03 WIDE-BETA ***";
// Each start takes about 100 ms and varies by a third on a busy machine: many rounds.
constexpr int kStartUpRounds = 21;

double Milliseconds(Clock::duration duration)
{
    return std::chrono::duration<double, std::milli>(duration).count();
}

struct WindowWait {
    DWORD pid;
    const char* caption;
    bool found;
};

BOOL CALLBACK FindShownWindow(HWND hwnd, LPARAM lParam)
{
    auto* wait = reinterpret_cast<WindowWait*>(lParam);
    DWORD owner = 0;
    GetWindowThreadProcessId(hwnd, &owner);
    char caption[128] = {};
    GetWindowTextA(hwnd, caption, sizeof caption);
    if (owner == wait->pid && IsWindowVisible(hwnd) && std::string(caption) == wait->caption) {
        wait->found = true;
        return FALSE;
    }
    return TRUE;
}

// From CreateProcess until the program's window with that caption is shown; the
// program is then closed. Answers -1 when it does not show in time.
double StartUpMs(const std::string& program, const char* caption, const std::string& folder)
{
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION info{};
    std::string commandLine = "\"" + program + "\"";
    const auto start = Clock::now();
    if (!CreateProcessA(nullptr, &commandLine[0], nullptr, nullptr, FALSE, 0, nullptr,
                        folder.c_str(), &startup, &info))
        return -1;
    WindowWait wait{info.dwProcessId, caption, false};
    double elapsed = -1;
    while (Milliseconds(Clock::now() - start) < 30000) {
        EnumWindows(FindShownWindow, reinterpret_cast<LPARAM>(&wait));
        if (wait.found) {
            elapsed = Milliseconds(Clock::now() - start);
            break;
        }
        Sleep(1);
    }
    TerminateProcess(info.hProcess, 0);
    WaitForSingleObject(info.hProcess, 10000);
    CloseHandle(info.hThread);
    CloseHandle(info.hProcess);
    return elapsed;
}

std::string ExecutableFolder()
{
    char path[MAX_PATH] = {};
    GetModuleFileNameA(nullptr, path, MAX_PATH);
    std::string folder = path;
    return folder.substr(0, folder.find_last_of("\\/"));
}

// Rounds of the three start-ups in turn, the order rotating each round.
void MeasureStartUp(const std::string& largeDiary, int entries)
{
    const std::string here = ExecutableFolder();
    const std::filesystem::path empty =
        std::filesystem::temp_directory_path() /
        ("tarnwell-bench-empty-" + std::to_string(GetCurrentProcessId()));
    std::filesystem::create_directories(empty);
    const std::string programs[3] = {here + "\\minimal_window.exe", here + "\\TARNWL.EXE",
                                     here + "\\TARNWL.EXE"};
    const char* captions[3] = {"Minimal Window", kFrameCaption, kFrameCaption};
    const std::string folders[3] = {empty.string(), empty.string(), largeDiary};
    for (int i = 0; i < 3; ++i)
        StartUpMs(programs[i], captions[i],
                  folders[i]);  // warm-up: the first start loads the libraries
    std::vector<double> times[3];
    std::vector<double> toEmpty;
    std::vector<double> toMinimal;
    for (int round = 0; round < kStartUpRounds; ++round) {
        double ms[3];
        for (int k = 0; k < 3; ++k) {
            const int which = (round + k) % 3;
            ms[which] = StartUpMs(programs[which], captions[which], folders[which]);
        }
        for (int i = 0; i < 3; ++i)
            times[i].push_back(ms[i]);
        if (ms[0] > 0 && ms[1] > 0 && ms[2] > 0) {
            toEmpty.push_back(ms[2] / ms[1]);
            toMinimal.push_back(ms[2] / ms[0]);
        }
    }
    std::error_code ignored;
    std::filesystem::remove_all(empty, ignored);
    std::printf(
        "  start-up to a shown window (medians): minimal program %.1f ms, TARNWL.EXE on an empty "
        "diary "
        "%.1f ms, on %d entries %.1f ms\n",
        bench::Median(times[0]), bench::Median(times[1]), entries, bench::Median(times[2]));
    if (toEmpty.empty()) {
        std::printf("  start-up: a program did not show its window\n");
        return;
    }
    bench::PrintRatio("StartUp", entries, bench::Median(toEmpty), "an empty diary", 1.05);
    bench::PrintRatio("StartUp", entries, bench::Median(toMinimal), "a minimal window", 1.2);
}

}  // namespace

// Arguments, when given, name the diary sizes to measure (all by default).
int main(int argc, char** argv)
{
    SetSystemMessage([](const char* text) { std::fprintf(stderr, "%s\n", text); });
    std::printf(
        "Windows build under Wine: medians of per-round ratios (rounds interleaved with their "
        "floor)\n");
    std::vector<std::pair<int, long>> memory;
    std::vector<int> sizes(std::begin(bench::kDiarySizes), std::end(bench::kDiarySizes));
    if (argc > 1)
        sizes.assign(argc - 1, 0);
    for (int i = 1; i < argc; ++i)
        sizes[static_cast<std::size_t>(i - 1)] = std::atoi(argv[i]);
    for (const int entries : sizes) {
        const bool largest = entries == sizes.back();
        if (largest && bench::FreeDiskBytes() < bench::kRoomForTheLargest) {
            std::printf(
                "  skipping %d entries: %.1f GB free where the diary would go, 2 GB needed\n",
                entries, static_cast<double>(bench::FreeDiskBytes()) / (1 << 30));
            continue;
        }
        bench::MakeDiary(entries);
        const int rounds = bench::RoundsFor(entries, true);
        for (std::size_t i = 0; i < bench::kWorkloadCount; ++i) {
            const bench::Workload& workload = bench::kWorkloads[i];
            const bench::Rounds result = bench::Measure(workload.work, workload.floor, rounds);
            std::printf("  %-14s %7d entries: %9.2f ms, floor %9.2f ms\n", workload.name, entries,
                        bench::Median(result.workMs), bench::Median(result.floorMs));
            bench::PrintRatio(workload.name, entries, bench::Median(result.ratios),
                              workload.floorName, workload.target);
        }
        memory.emplace_back(entries, bench::ResidentKilobytes());
        std::fflush(stdout);
        if (largest) {
            // After the memory figures: starting programs loads libraries into this process too.
            std::printf("  memory (this benchmark's own working set, after each size's work):");
            for (const auto& [size, kilobytes] : memory)
                std::printf(" %d entries %ld KB;", size, kilobytes);
            std::printf("\n");
            MeasureStartUp(bench::DiaryFolder(), entries);
            bench::MeasureGraphSteps(ExecutableFolder() + "\\TARNWL.EXE", bench::DiaryFolder(),
                                     entries);
        }
    }
    bench::RemoveDiary();
    return 0;
}

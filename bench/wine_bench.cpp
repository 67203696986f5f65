// The Windows build's speed under Wine: the same work as the native benchmarks,
// each next to a raw sequential read of the same files, and the start-up of
// TARNWL.EXE next to a minimal Win32 program. Prints medians and ratios.
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "bench/workloads.h"
#include "store/diary_store.h"
#include "store/system_seams.h"

TWMain theDiary;

namespace {

using Clock = std::chrono::steady_clock;

double Milliseconds(Clock::duration duration) { return std::chrono::duration<double, std::milli>(duration).count(); }

// The median of `runs` timed calls after one untimed warm-up.
double MedianMs(const std::function<void()>& work, int runs)
{
    work();
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        const auto start = Clock::now();
        work();
        times.push_back(Milliseconds(Clock::now() - start));
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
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
    if (!CreateProcessA(nullptr, &commandLine[0], nullptr, nullptr, FALSE, 0, nullptr, folder.c_str(), &startup,
                        &info))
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

double MedianStartUpMs(const std::string& program, const char* caption, const std::string& folder)
{
    std::vector<double> times;
    for (int i = 0; i < 5; ++i)
        times.push_back(StartUpMs(program, caption, folder));
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

std::string ExecutableFolder()
{
    char path[MAX_PATH] = {};
    GetModuleFileNameA(nullptr, path, MAX_PATH);
    std::string folder = path;
    return folder.substr(0, folder.find_last_of("\\/"));
}

}  // namespace

int main()
{
    SetSystemMessage([](const char* text) { std::fprintf(stderr, "%s\n", text); });
    const struct {
        const char* name;
        std::function<void()> work;
    } workloads[] = {
        {"Walk", [] { bench::Walk(); }},
        {"Recompute", [] { bench::Recompute(); }},
        {"SearchNothing", [] { bench::SearchNothing(); }},
        {"StepToLast", [] { bench::StepToLast(); }},
        {"Export", [] { bench::Export(); }},
        {"RawCopy", [] { bench::RawCopy(); }},
    };

    std::printf("Windows build under Wine (medians)\n");
    bool allWithin = true;
    for (int entries : {10000, 100000}) {
        bench::OpenDiary(entries);
        const int runs = entries > 10000 ? 5 : 15;
        const double raw = MedianMs([] { bench::RawRead(); }, runs);
        std::printf("  %-13s %7d entries: %8.2f ms\n", "RawRead", entries, raw);
        double copy = 0;
        double exportMs = 0;
        for (const auto& workload : workloads) {
            const double ms = MedianMs(workload.work, runs);
            std::printf("  %-13s %7d entries: %8.2f ms  %5.2fx the raw read\n", workload.name, entries, ms,
                        ms / raw);
            if (std::string(workload.name) == "RawCopy")
                copy = ms;
            else if (std::string(workload.name) == "Export")
                exportMs = ms;
            else if (ms > 3 * raw)
                allWithin = false;
        }
        std::printf("  %-13s %7d entries: %5.2fx the raw copy\n", "Export", entries, exportMs / copy);
        std::printf("  memory after %d entries: %ld KB\n", entries, bench::ResidentKilobytes());
    }

    const std::string here = ExecutableFolder();
    bench::OpenDiary(100000);
    char diary[MAX_PATH] = {};
    GetCurrentDirectoryA(MAX_PATH, diary);
    const double minimal = MedianStartUpMs(here + "\\minimal_window.exe", "Minimal Window", diary);
    const double tarnwell = MedianStartUpMs(here + "\\TARNWL.EXE", "Tarnwell *** v0.03 WIDE-BETA ***", diary);
    std::printf("  start-up to a shown window: minimal program %.1f ms, TARNWL.EXE on 100000 entries %.1f ms: "
                "%.2fx (target 1.5x)\n",
                minimal, tarnwell, tarnwell / minimal);
    std::printf("Search, >>, walk and recomputation %s within 3x of the raw read\n", allWithin ? "are" : "are NOT");
    return 0;
}

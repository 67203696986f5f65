#include "bench/graph_steps.h"

#include <windows.h>
#include <psapi.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <system_error>
#include <vector>

#include "bench/workloads.h"
#include "res/resource.h"
#include "tests/e2e/program_driver.h"

namespace bench {
namespace {

using Clock = std::chrono::steady_clock;
constexpr int kRounds = 9;

double Milliseconds(Clock::duration duration)
{
    return std::chrono::duration<double, std::milli>(duration).count();
}

// Returns once the frame's thread has finished what it was doing: the message
// is answered only from its message loop.
void WaitUntilIdle(HWND frame)
{
    DWORD_PTR ignored = 0;
    SendMessageTimeoutA(frame, WM_NULL, 0, 0, SMTO_NORMAL, 30000, &ignored);
}

// One program with its graph open, and the steps timed on it.
class GraphOpen {
public:
    GraphOpen(const std::string& program, const std::string& folder) : running(program, folder)
    {
        if (!running.Started())
            return;
        running.Command(IDM_VIEW_GRAPH);
        open = e2e::WaitFor([&] { return running.GraphWindow() != nullptr; }, 20000);
        WaitUntilIdle(running.frame());
        RECT frame{};
        GetWindowRect(running.frame(), &frame);
        width = frame.right - frame.left;
        height = frame.bottom - frame.top;
    }

    bool Open() const { return open; }

    // TARNWL.EXE's own working set, in kilobytes (0 where unknown).
    long WorkingSetKb() const
    {
        const HANDLE process =
            OpenProcess(PROCESS_QUERY_INFORMATION | PROCESS_VM_READ, FALSE, running.pid());
        if (!process)
            return 0;
        PROCESS_MEMORY_COUNTERS counters{};
        counters.cb = sizeof counters;
        const long kilobytes = GetProcessMemoryInfo(process, &counters, sizeof counters)
                                   ? static_cast<long>(counters.WorkingSetSize / 1024)
                                   : 0;
        CloseHandle(process);
        return kilobytes;
    }

    // One pixel wider or narrower, as a drag of the frame's edge moves it.
    double ResizeStep()
    {
        wider = !wider;
        const auto start = Clock::now();
        SetWindowPos(running.frame(), nullptr, 0, 0, width + (wider ? 1 : 0), height,
                     SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        WaitUntilIdle(running.frame());
        return Milliseconds(Clock::now() - start);
    }

    // From the About box's OK until the frame has repainted with the graph.
    double DialogClose()
    {
        running.Command(IDM_ABOUT);
        const HWND about = running.WaitForWindow("About Tarnwell", 10000);
        if (!about)
            return -1;
        return TimeClosing(about);
    }

    // From the Add dialog's OK until the entry is saved and the graph repainted.
    double Save()
    {
        const HWND add = e2e::FillAddDialog(running, "A quiet day by the lake.", IDC_MOOD_P1);
        if (!add)
            return -1;
        return TimeClosing(add);
    }

private:
    double TimeClosing(HWND dialog)
    {
        WaitUntilIdle(running.frame());
        const auto start = Clock::now();
        e2e::PostCommand(dialog, IDOK);
        while (IsWindow(dialog))
            Sleep(0);
        WaitUntilIdle(running.frame());
        return Milliseconds(Clock::now() - start);
    }

    e2e::Program running;
    bool open = false;
    bool wider = false;
    int width = 0;
    int height = 0;
};

struct Step {
    const char* name;
    double (GraphOpen::*time)();
    double frameMs;  // what the step must stay within on the large diary
};

}  // namespace

void MeasureGraphSteps(const std::string& program, const std::string& largeDiary, int entries)
{
    const std::filesystem::path empty =
        std::filesystem::temp_directory_path() /
        ("tarnwell-bench-graph-" + std::to_string(GetCurrentProcessId()));
    std::filesystem::create_directories(empty);
    {
        GraphOpen onLarge(program, largeDiary);
        GraphOpen onEmpty(program, empty.string());
        if (!onLarge.Open() || !onEmpty.Open()) {
            std::printf("  graph steps: a program did not open its graph\n");
        } else {
            const Step steps[] = {{"ResizeStep", &GraphOpen::ResizeStep, 16},
                                  {"DialogClose", &GraphOpen::DialogClose, 16},
                                  {"SaveWithGraph", &GraphOpen::Save, 20}};
            for (const Step& step : steps) {
                (onLarge.*step.time)();  // warm-up
                (onEmpty.*step.time)();
                std::vector<double> large, small, ratios;
                for (int round = 0; round < kRounds; ++round) {
                    double onLargeMs, onEmptyMs;
                    if (round % 2 == 0) {
                        onEmptyMs = (onEmpty.*step.time)();
                        onLargeMs = (onLarge.*step.time)();
                    } else {
                        onLargeMs = (onLarge.*step.time)();
                        onEmptyMs = (onEmpty.*step.time)();
                    }
                    large.push_back(onLargeMs);
                    small.push_back(onEmptyMs);
                    if (onLargeMs > 0 && onEmptyMs > 0)
                        ratios.push_back(onLargeMs / onEmptyMs);
                }
                const double largeMs = Median(large);
                std::printf(
                    "  %-14s %7d entries: %9.2f ms (within %.0f ms: %s), on an empty "
                    "diary %.2f ms\n",
                    step.name, entries, largeMs, step.frameMs,
                    largeMs <= step.frameMs ? "met" : "NOT met", Median(small));
                PrintRatio(step.name, entries, Median(ratios), "an empty diary", 1.2);
            }
            std::printf(
                "  memory: TARNWL.EXE's own working set with the graph open, after "
                "these steps: %ld KB on %d entries, %ld KB on an empty diary\n",
                onLarge.WorkingSetKb(), entries, onEmpty.WorkingSetKb());
        }
    }
    std::error_code ignored;
    std::filesystem::remove_all(empty, ignored);
}

}  // namespace bench

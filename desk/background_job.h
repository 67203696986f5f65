// A page's long work (an import, an export, a backup) run off the window's
// thread: what it has done so far and its end reach the window as posted
// messages, and Cancel asks it to stop at its next step.
#pragma once

#include <windows.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

// Posted to the window: wParam the job's generation, lParam the steps done.
constexpr UINT kJobProgressMessage = WM_APP + 2;
// Posted to the window with the JobResult* in lParam; the window owns it then.
constexpr UINT kJobDoneMessage = WM_APP + 3;

struct JobResult {
    unsigned generation = 0;
    bool succeeded = false;
    bool cancelled = false;
    std::vector<std::string> lines;  // what to tell the user, one line each
};

// What the work sees of its window while it runs.
class JobProgress {
public:
    JobProgress(HWND notified, unsigned started) : window(notified), generation(started) {}
    void StepsDone(std::int64_t steps) const;
    bool Cancelled() const { return cancelled.load(); }
    void Cancel() { cancelled.store(true); }
    // For engines that watch a flag of their own.
    const std::atomic<bool>& CancelFlag() const { return cancelled; }

private:
    HWND window;
    unsigned generation;
    std::atomic<bool> cancelled{false};
};

using JobWork = std::function<JobResult(JobProgress& progress)>;

class BackgroundJob {
public:
    explicit BackgroundJob(HWND notified) : window(notified) {}
    ~BackgroundJob();
    BackgroundJob(const BackgroundJob&) = delete;
    BackgroundJob& operator=(const BackgroundJob&) = delete;

    // Starts `work` unless a job runs already; answers whether it started.
    bool Start(JobWork work);
    void Cancel();
    bool Running() const { return running.load(); }
    unsigned Generation() const { return generation; }

private:
    HWND window;
    std::thread worker;
    std::unique_ptr<JobProgress> progress;
    std::atomic<bool> running{false};
    unsigned generation = 0;
};

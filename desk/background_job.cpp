#include "desk/background_job.h"

#include <utility>

void JobProgress::StepsDone(std::int64_t steps) const
{
    PostMessageA(window, kJobProgressMessage, generation, LPARAM{steps});
}

BackgroundJob::~BackgroundJob()
{
    Cancel();
    if (worker.joinable())
        worker.join();
}

bool BackgroundJob::Start(JobWork work)
{
    if (running.load())
        return false;
    if (worker.joinable())
        worker.join();
    ++generation;
    progress = std::make_unique<JobProgress>(window, generation);
    running.store(true);
    worker =
        std::thread([this, work = std::move(work), started = generation, seen = progress.get()] {
            auto result = std::make_unique<JobResult>(work(*seen));
            result->generation = started;
            result->cancelled = result->cancelled || seen->Cancelled();
            running.store(false);
            if (PostMessageA(window, kJobDoneMessage, 0, reinterpret_cast<LPARAM>(result.get())))
                result.release();
        });
    return true;
}

void BackgroundJob::Cancel()
{
    if (progress)
        progress->Cancel();
}

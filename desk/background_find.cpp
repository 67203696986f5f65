#include "desk/background_find.h"

#include <algorithm>
#include <utility>

#include "desk/store_access.h"
#include "store/diary_store.h"
#include "tool/entries/entry_fields.h"
#include "tool/entries/store_session.h"

namespace {

constexpr std::size_t kFirstBatch = 50;  // shown at once
constexpr std::size_t kLaterBatch = 500;

void Post(HWND window, std::unique_ptr<FindBatch> batch)
{
    if (PostMessageA(window, kFindBatchMessage, 0, reinterpret_cast<LPARAM>(batch.get())))
        batch.release();
}

}  // namespace

unsigned BackgroundFind::Start(FindRequest request)
{
    Stop();
    stopFlag = std::make_unique<std::atomic<bool>>(false);
    const unsigned generation = ++latest;
    worker =
        std::thread(&BackgroundFind::Run, this, std::move(request), generation, stopFlag.get());
    return generation;
}

void BackgroundFind::Stop()
{
    if (stopFlag)
        stopFlag->store(true);
    if (worker.joinable())
        worker.join();
}

void BackgroundFind::Run(FindRequest request, unsigned generation, std::atomic<bool>* stop)
{
    const StoreSession store(stop);
    if (!store.Held())
        return;  // overtaken while the store was busy with other work
    auto batch = std::make_unique<FindBatch>();
    batch->generation = generation;
    // Opened afresh for every search: entries saved since the last one are found too.
    batch->failure = OpenStoreHere();
    if (!batch->failure.empty()) {
        batch->finished = true;
        Post(window, std::move(batch));
        return;
    }
    request.conditions.stop = stop;
    TextQuery query(request.terms, MatchRule::Folded);
    std::vector<HitEntry> newestFirst;
    std::size_t matched = 0;
    FindEntries(request.conditions, query, [&] {
        ++matched;
        if (matched > kListedAtMost && !request.newestFirst)
            return !stop->load();
        HitEntry entry{theDiary.currentHeader,
                       std::string(entryText, static_cast<std::size_t>(LoadedTextLength())),
                       {}};
        entry.hits = query.Hits(entry.text.data(), entry.text.size());
        if (request.newestFirst) {  // shown once the walk is done
            newestFirst.push_back(std::move(entry));
            return !stop->load();
        }
        batch->found.push_back(std::move(entry));
        if (batch->found.size() >= (matched <= kFirstBatch ? kFirstBatch : kLaterBatch)) {
            Post(window, std::move(batch));
            batch = std::make_unique<FindBatch>();
            batch->generation = generation;
        }
        return !stop->load();
    });
    if (stop->load())
        return;
    if (request.newestFirst) {
        std::reverse(newestFirst.begin(), newestFirst.end());
        if (newestFirst.size() > kListedAtMost)
            newestFirst.resize(kListedAtMost);
        batch->found = std::move(newestFirst);
    }
    batch->finished = true;
    batch->matched = matched;
    batch->failure = DiaryReadFailure();
    Post(window, std::move(batch));
}

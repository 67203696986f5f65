// Tarnwell Desk's Find on a diary of 1,000,000 entries under Wine: the time from
// a keystroke (a search started) to its first hits reaching the window, next
// to the least that showing any first hits costs: opening the store and
// reading its first entries with the plain cursor. Target: the first hits
// within 0.2 s of the keystroke. Rounds interleaved, medians.
#include <windows.h>

#include <cstdio>

#include "bench/workloads.h"
#include "desk/background_find.h"
#include "store/diary_store.h"
#include "tool/entries/store_session.h"

namespace {

constexpr int kEntries = 1000000;
constexpr int kRounds = 21;
constexpr double kTargetMs = 200.0;

HWND window = nullptr;
BackgroundFind* search = nullptr;

// A search for two letters (random texts hold them often) until its first
// batch arrives; the rest of the walk is cancelled, as the next keystroke would.
void FirstHits()
{
    FindRequest request;
    request.terms = {"ab"};
    const unsigned generation = search->Start(request);
    MSG message;
    while (GetMessageA(&message, nullptr, 0, 0) > 0) {
        if (message.message != kFindBatchMessage)
            continue;
        auto* batch = reinterpret_cast<FindBatch*>(message.lParam);
        const bool first = batch->generation == generation;
        delete batch;
        if (first)
            break;
    }
    search->Stop();
    MSG stale;  // batches posted before the stop
    while (PeekMessageA(&stale, window, kFindBatchMessage, kFindBatchMessage, PM_REMOVE))
        delete reinterpret_cast<FindBatch*>(stale.lParam);
}

// The floor: the store opened on the diary and a screenful of entries read.
void OpenAndReadFirstEntries()
{
    OpenStoreHere();
    if (theDiary.First() == 0) {
        for (int entry = 0; entry < 50 && theDiary.Next() == 0; ++entry) {
        }
    }
    theDiary.CloseFiles();
}

}  // namespace

int main()
{
    if (bench::FreeDiskBytes() < bench::kRoomForTheLargest) {
        std::printf("Tarnwell Desk's Find: not measured, too little free disk for %d entries\n",
                    kEntries);
        return 0;
    }
    bench::MakeDiary(kEntries);
    theDiary.CloseFiles();
    window =
        CreateWindowExA(0, "STATIC", "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
    BackgroundFind find(window);
    search = &find;
    const bench::Rounds rounds = bench::Measure(FirstHits, OpenAndReadFirstEntries, kRounds);
    const double firstMs = bench::Median(rounds.workMs);
    std::printf("Tarnwell Desk under Wine: Find's first hits on %d entries, medians of %d rounds\n",
                kEntries, kRounds);
    std::printf("  First hits shown  : %7.2f ms, floor %7.2f ms (target %.0f ms: %s)\n", firstMs,
                bench::Median(rounds.floorMs), kTargetMs, firstMs <= kTargetMs ? "met" : "NOT met");
    bench::PrintRatio("Find, first hits", kEntries, bench::Median(rounds.ratios),
                      "open and read 50", 0);
    search = nullptr;
    DestroyWindow(window);
    bench::RemoveDiary();
    return 0;
}

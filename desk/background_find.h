// The Find page's search, run off the window's thread: each start overtakes the
// search before it (which stops at its next entry), and the hits reach the
// window in batches as they are found, so the first ones show at once.
#pragma once

#include <windows.h>

#include <atomic>
#include <cstddef>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "store/diary_format.h"
#include "tool/query/entry_finder.h"
#include "tool/query/text_query.h"

// One entry found, with its hits in its text (Windows-1252, as stored).
struct HitEntry {
    EntryHeader header;
    std::string text;
    std::vector<TextHit> hits;
};

// What a search hands the window: `found` in order, and, with the last batch,
// `finished` and the count of every entry that matched.
struct FindBatch {
    unsigned generation = 0;
    std::vector<HitEntry> found;
    bool finished = false;
    std::size_t matched = 0;
    std::string failure;  // why the diary could not be searched, with the last batch
};

// Posted to the window with the FindBatch* in lParam; the window owns it then.
constexpr UINT kFindBatchMessage = WM_APP + 1;

struct FindRequest {
    EntryConditions conditions;
    std::vector<std::string> terms;  // Windows-1252
    bool newestFirst = false;
};

class BackgroundFind {
public:
    // At most this many entries are handed over with their texts; the count goes on.
    static constexpr std::size_t kListedAtMost = 5000;

    explicit BackgroundFind(HWND notified) : window(notified) {}
    ~BackgroundFind() { Stop(); }
    BackgroundFind(const BackgroundFind&) = delete;
    BackgroundFind& operator=(const BackgroundFind&) = delete;

    // Stops the running search and starts this one; answers its generation.
    unsigned Start(FindRequest request);
    // Stops the running search and waits for it.
    void Stop();
    // The generation of the latest start: batches of any other are stale.
    unsigned Latest() const { return latest; }

private:
    void Run(FindRequest request, unsigned generation, std::atomic<bool>* stop);

    HWND window;
    std::thread worker;
    std::unique_ptr<std::atomic<bool>> stopFlag;
    unsigned latest = 0;
};

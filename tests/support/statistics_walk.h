// The reference for the kept-count statistics: the store's state and the mood
// statistics as a walk over every entry, with the cursor steps alone, computes
// them. Shared by the tests and the fuzz target.
#pragma once

#include <cstdint>
#include <string>

#include "graph/mood_statistics.h"
#include "store/diary_store.h"

namespace testing_support {

// Everything of the store a cursor step may change.
struct StoreState {
    std::int32_t cursorPos;
    std::int32_t indexSize;
    IndexRecord currentRecord;
    EntryHeader currentHeader;
    std::string entryText;  // up to its zero
    std::int32_t loadedTextBytes;
    bool readFailed;

    static StoreState Now();
    void Restore() const;
    bool operator==(const StoreState& other) const;
};

struct Statistics {
    int answer = 0;
    std::int32_t entryCount = 0;
    float averageMood = 0.0f;
    std::string dateRangeText;
    std::int32_t barCount = 0;
    std::int32_t barMoods[kMaxBars + 1] = {};

    // The kept globals with these bar slots, as an update leaves them.
    static Statistics Kept(int answer, std::int32_t barCount,
                           const std::int32_t barMoods[kMaxBars + 1]);
    // averageMood compared bit for bit.
    bool operator==(const Statistics& other) const;
};

// An update with graphDirty set, walking every entry, from the kept values in
// `before`; the store moves as the update moves it, the globals stay.
Statistics WalkEveryEntry(const Statistics& before);

}  // namespace testing_support

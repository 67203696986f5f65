// What `stats` and the mood calendar need of every entry, gathered in one walk
// of the store: the entries and moods of each day, the entries and words of
// each month, and the length of every text. Memory grows with the days
// written on, not with the entries.
#pragma once

#include <atomic>
#include <cstdint>
#include <map>

#include "store/diary_format.h"
#include "tool/time/calendar_day.h"

struct DayMoods {
    std::int64_t entries = 0;
    float moodSum = 0.0f;  // summed in single precision, as the program's average is
    void Add(Mood mood)
    {
        ++entries;
        moodSum += static_cast<float>(mood);
    }
    float Average() const { return moodSum / static_cast<float>(entries); }
};

struct MonthWriting {
    std::int64_t entries = 0;
    std::int64_t words = 0;
};

struct WritingDays {
    std::map<std::int64_t, DayMoods> days;  // by CalendarDay::Number()
    std::map<int, MonthWriting> months;     // by year * 100 + month
    std::int64_t entries = 0;
    std::int64_t undatedEntries = 0;  // date texts that are no date (a damaged file)
    std::int64_t textBytes = 0;
};

// Counts the store's loaded entries into a WritingDays, one at a time in the
// diary's order.
class WritingDaysCounter {
public:
    explicit WritingDaysCounter(WritingDays& into) : gathered(into) {}
    void AddLoadedEntry();

private:
    WritingDays& gathered;
    // The entries of a day follow each other: their day and month are looked up once.
    bool counted = false;
    EntryDate lastDate{};
    DayMoods* lastDay = nullptr;  // none: the date is no date
    MonthWriting* lastMonth = nullptr;
};

// Walks the store's diary, oldest first. A walk stopped by `stop` turning
// true answers what it had gathered: only its caller can tell it is partial.
WritingDays GatherWritingDays(const std::atomic<bool>* stop = nullptr);

// Words of a Windows-1252 text: runs of anything but spaces, tabs, line breaks
// and no-break spaces.
std::int64_t CountWords(const char* text, std::size_t size);

// The walk behind `find`: every entry of the store's diary, oldest first, that
// passes the date and mood conditions and holds every term of the query.
#pragma once

#include <atomic>

#include <functional>
#include <optional>

#include "store/diary_format.h"
#include "tool/time/calendar_day.h"
#include "tool/query/text_query.h"

struct EntryConditions {
    std::optional<CalendarDay> from;  // first day admitted
    std::optional<CalendarDay> to;    // last day admitted
    std::optional<Mood> lowestMood;
    std::optional<Mood> highestMood;
    // The entries of this day's month and day in every year; in a year
    // without Feb 29, Feb 28 also takes the Feb 29 entries of other years.
    std::optional<CalendarDay> onThisDay;
    // When set, the walk ends as soon as it turns true (a window's search
    // overtaken by the next keystroke).
    const std::atomic<bool>* stop = nullptr;

    bool Admit(const EntryHeader& header) const;
};

// Calls `found` for each entry that matches, with the store's buffers holding
// it (currentHeader, entryText). Texts passed over are tested where the store
// read them, scrambled, without loading them: memory stays flat in the
// diary's size. `found` answers false to stop the walk.
void FindEntries(const EntryConditions& conditions, TextQuery& query,
                 const std::function<bool()>& found);

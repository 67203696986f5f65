// Runs of consecutive days with at least one entry: the longest, and the one
// still going (its last day today or yesterday). Days are counted on the
// calendar, so runs cross month and year ends and Feb 29 as the calendar does.
#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "tool/time/calendar_day.h"
#include "tool/query/writing_days.h"

struct WritingRun {
    std::int64_t days = 0;  // 0: no run
    CalendarDay first;
    CalendarDay last;
};

// The longest run; of runs equally long, the latest.
WritingRun LongestRun(const std::map<std::int64_t, DayMoods>& days);
// The run whose last day is `today` or the day before; none otherwise.
WritingRun CurrentRun(const std::map<std::int64_t, DayMoods>& days, const CalendarDay& today);

// Days written on, both runs, the average text length and a table of entries
// and words per month, one line each.
std::string WritingSummary(const WritingDays& gathered, const CalendarDay& today);

// Everything a page of statistics shows of the diary, gathered in one walk of
// the store: the program's own totals, the moods per month, per weekday and
// per year, and the days written on (for the runs and the table of words). Each figure
// is the one `stats` prints, counted by the same accumulators.
#pragma once

#include <atomic>
#include <optional>
#include <vector>

#include "tool/query/mood_summary.h"
#include "tool/query/writing_days.h"

struct DiaryStatistics {
    DiaryTotals totals;
    std::vector<PeriodMood> byMonth;
    std::vector<PeriodMood> byWeekday;
    std::vector<PeriodMood> byYear;
    WritingDays writing;
};

// Nothing when `stop` turned true before the walk's end, or when the diary
// cannot be read whole (DiaryReadFailure then says why).
std::optional<DiaryStatistics> GatherStatistics(const std::atomic<bool>* stop = nullptr);

// The rows of the table by `period`.
const std::vector<PeriodMood>& RowsBy(const DiaryStatistics& statistics, Period period);

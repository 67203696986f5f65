#include "tool/query/diary_statistics.h"

#include "graph/mood_statistics.h"
#include "tool/entries/entry_fields.h"

std::optional<DiaryStatistics> GatherStatistics(const std::atomic<bool>* stop)
{
    DiaryStatistics gathered;
    PeriodMoods months(Period::Month);
    PeriodMoods weekdays(Period::Weekday);
    PeriodMoods years(Period::Year);
    MoodSum all;  // in the diary's order, as the program adds
    EntryDate first{};
    EntryDate last{};
    WritingDaysCounter writing(gathered.writing);
    bool stopped = false;
    ForEachEntry([&] {
        if (stop && stop->load(std::memory_order_relaxed)) {
            stopped = true;
            return false;
        }
        const EntryHeader& header = theDiary.currentHeader;
        if (all.count == 0)
            first = header.date;
        last = header.date;
        all.Add(header.mood);
        months.Add(header.date, header.mood);
        weekdays.Add(header.date, header.mood);
        years.Add(header.date, header.mood);
        writing.AddLoadedEntry();
        return true;
    });
    if (stopped || (stop && stop->load()) || !DiaryReadFailure().empty())
        return std::nullopt;

    gathered.totals.entries = all.count;
    char range[41] = {};
    if (all.count > 0)
        WriteDateRange(first, last, range);
    gathered.totals.dateRange = range;
    char average[64] = {};
    WriteAverageText(all.Average(), average);
    gathered.totals.average = average;
    gathered.byMonth = months.Rows();
    gathered.byWeekday = weekdays.Rows();
    gathered.byYear = years.Rows();
    return gathered;
}

const std::vector<PeriodMood>& RowsBy(const DiaryStatistics& statistics, Period period)
{
    switch (period) {
    case Period::Weekday:
        return statistics.byWeekday;
    case Period::Year:
        return statistics.byYear;
    case Period::Month:
        break;
    }
    return statistics.byMonth;
}

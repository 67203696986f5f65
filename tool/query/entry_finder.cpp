#include "tool/query/entry_finder.h"

#include <cstddef>

#include "store/diary_store.h"

namespace {

bool SameDayOfYear(const CalendarDay& a, int month, int day)
{
    return a.month == month && a.day == day;
}

}  // namespace

bool EntryConditions::Admit(const EntryHeader& header) const
{
    if ((lowestMood && header.mood < *lowestMood) || (highestMood && header.mood > *highestMood))
        return false;
    if (!from && !to && !onThisDay)
        return true;
    const std::optional<CalendarDay> day = DayOfEntry(header.date);
    if (!day)
        return false;
    if ((from && *day < *from) || (to && *to < *day))
        return false;
    if (onThisDay) {
        const bool leapDayShownOnThe28th =
            onThisDay->month == 2 && onThisDay->day == 28 && !IsLeapYear(onThisDay->year);
        return SameDayOfYear(*day, onThisDay->month, onThisDay->day) ||
               (leapDayShownOnThe28th && SameDayOfYear(*day, 2, 29));
    }
    return true;
}

void FindEntries(const EntryConditions& conditions, TextQuery& query,
                 const std::function<bool()>& found)
{
    if (theDiary.First() != 0)
        return;
    // First has loaded the first entry already: its plain text is tested.
    if (theDiary.currentRecord.offset >= 0 && conditions.Admit(theDiary.currentHeader) &&
        (!query.HasTerms() ||
         query.Matches(entryText, static_cast<std::size_t>(LoadedTextLength()), false))) {
        if (!found())
            return;
    }
    TWMain::StoredEntry entry{};
    for (;;) {
        const TWMain::FindOutcome step = theDiary.FindStep(true, entry);
        if (step == TWMain::FindOutcome::DiaryEnd ||
            (conditions.stop && conditions.stop->load(std::memory_order_relaxed)))
            return;
        // A record that points at no entry has no entry of its own to show.
        if (step != TWMain::FindOutcome::Found || !conditions.Admit(entry.header))
            continue;
        if (query.HasTerms() &&
            !query.Matches(entry.text, entry.textBytes, entry.header.scrambled == 1))
            continue;
        theDiary.LoadFoundEntry();
        if (!found())
            return;
    }
}

#include "tool/query/writing_runs.h"

#include <iterator>
#include <string>

#include "tool/text/formatted_text.h"
#include "tool/text/number_text.h"

namespace {

WritingRun RunEndingAt(const std::map<std::int64_t, DayMoods>& days,
                       std::map<std::int64_t, DayMoods>::const_iterator last)
{
    auto first = last;
    while (first != days.begin() && std::prev(first)->first == first->first - 1)
        --first;
    return {last->first - first->first + 1, CalendarDay::FromNumber(first->first),
            CalendarDay::FromNumber(last->first)};
}

std::string RunText(const WritingRun& run)
{
    if (run.days == 0)
        return "none";
    if (run.days == 1)
        return "1 day, " + run.first.Iso();
    return WithThousands(run.days) + " days, " + run.first.Iso() + " to " + run.last.Iso();
}

}  // namespace

WritingRun LongestRun(const std::map<std::int64_t, DayMoods>& days)
{
    WritingRun longest;
    for (auto day = days.begin(); day != days.end(); ++day) {
        const auto next = std::next(day);
        if (next != days.end() && next->first == day->first + 1)
            continue;  // not the last day of its run
        const WritingRun run = RunEndingAt(days, day);
        if (run.days >= longest.days)
            longest = run;
    }
    return longest;
}

WritingRun CurrentRun(const std::map<std::int64_t, DayMoods>& days, const CalendarDay& today)
{
    const std::int64_t todayNumber = today.Number();
    for (const std::int64_t end : {todayNumber, todayNumber - 1}) {
        const auto last = days.find(end);
        if (last != days.end())
            return RunEndingAt(days, last);
    }
    return {};
}

std::string WritingSummary(const WritingDays& gathered, const CalendarDay& today)
{
    std::string out =
        "\nDays written on: " + WithThousands(static_cast<std::int64_t>(gathered.days.size())) +
        "\n";
    out += "Longest run: " + RunText(LongestRun(gathered.days)) + "\n";
    out += "Current run: " + RunText(CurrentRun(gathered.days, today)) + "\n";
    const std::int64_t average =
        gathered.entries ? (gathered.textBytes + gathered.entries / 2) / gathered.entries : 0;
    out += "Average text length: " + CountOf(average, "character", "characters") + "\n";
    if (gathered.undatedEntries > 0)
        out += "Entries without a readable date: " + WithThousands(gathered.undatedEntries) + "\n";
    if (!gathered.months.empty()) {
        out += Formatted("\n%-10s %9s %11s\n", "Month", "Entries", "Words");
        for (const auto& [key, month] : gathered.months)
            out +=
                Formatted("%04d-%02d    %9s %11s\n", key / 100, key % 100,
                          WithThousands(month.entries).c_str(), WithThousands(month.words).c_str());
    }
    return out;
}

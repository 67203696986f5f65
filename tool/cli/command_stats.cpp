// `stats [--by month|weekday|year] [--plot FILE] [--calendar FILE [--year YYYY]]`:
// the summary and one table, the days written on with their runs, and pictures.
#include <map>
#include <optional>
#include <string>

#include "tool/time/calendar_day.h"
#include "tool/entries/entry_fields.h"
#include "tool/query/mood_calendar.h"
#include "tool/query/diary_statistics.h"
#include "tool/query/mood_summary.h"
#include "tool/entries/store_session.h"
#include "tool/cli/engine_printer.h"
#include "tool/cli/tool_command.h"
#include "tool/cli/written_file_name.h"
#include "tool/query/writing_runs.h"

namespace {
std::string period = "month";
std::string plot;
std::string calendar;
std::string calendarYear;
}  // namespace

void SetUpStats(CLI::App& command, CommandLine& line)
{
    command.add_option("--by", period, "month (the default), weekday or year")
        ->type_name("PERIOD")
        ->check(OneOf({"month", "weekday", "year"}));
    command
        .add_option("--plot", plot,
                    "Also draw every entry's mood and the monthly average into this SVG file")
        ->type_name("FILE")
        ->check(NotADiaryFile());
    CLI::Option* calendarOption =
        command
            .add_option("--calendar", calendar,
                        "Also draw a calendar of every day's mood into this SVG file, the "
                        "newest year on top")
            ->type_name("FILE")
            ->check(NotADiaryFile());
    command.add_option("--year", calendarYear, "Draw only this year (YYYY) into the calendar")
        ->type_name("YYYY")
        ->needs(calendarOption);
    line.namesFromStartingFolder.push_back(&plot);
    line.namesFromStartingFolder.push_back(&calendar);
}

ExitStatus RunStats()
{
    std::optional<int> year;
    if (!calendarYear.empty()) {
        const std::optional<DaySpan> span = ParseDaySpan(calendarYear);
        if (calendarYear.size() != 4 || !span)
            return FailWith("--year " + calendarYear + ": not a year (YYYY)");
        year = span->first.year;
    }
    if (const std::string failure = OpenStoreHere(); !failure.empty())
        return FailWith(failure);
    const std::map<std::string, Period> periods = {
        {"month", Period::Month}, {"weekday", Period::Weekday}, {"year", Period::Year}};
    // One walk of the store for every figure printed.
    const std::optional<DiaryStatistics> gathered = GatherStatistics();
    if (const std::string failure = DiaryReadFailure(); !gathered || !failure.empty())
        return FailWith(failure);
    const Period by = periods.at(period);
    const bool written = PutText(MoodSummaryText(gathered->totals, by, RowsBy(*gathered, by))) &&
                         PutText(WritingSummary(gathered->writing, Today()));
    if (!written || std::fflush(stdout) != 0)
        return FailWith("standard output: cannot write to it");
    if (!plot.empty()) {
        if (const std::string failure = PlotMoods(plot); !failure.empty())
            return FailWith(failure);
    }
    if (!calendar.empty()) {
        if (const std::string failure = DrawMoodCalendar(gathered->writing, year, calendar);
            !failure.empty())
            return FailWith(failure);
    }
    return ExitStatus::Sound;
}

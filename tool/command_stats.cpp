// `stats [--by month|weekday|year] [--plot FILE]`: the summary and one table.
#include <cstdio>
#include <map>
#include <string>

#include "tool/mood_summary.h"
#include "tool/store_session.h"
#include "tool/tool_command.h"

namespace {
std::string period = "month";
std::string plot;
}  // namespace

void SetUpStats(CLI::App& command, CommandLine& line)
{
    command.add_option("--by", period, "month (the default), weekday or year")
        ->check(CLI::IsMember({"month", "weekday", "year"}));
    command.add_option("--plot", plot,
                       "Also draw every entry's mood and the monthly average into this SVG file");
    line.namesFromStartingFolder.push_back(&plot);
}

int RunStats()
{
    if (const std::string failure = OpenStoreHere(); !failure.empty())
        return FailWith(failure);
    const std::map<std::string, Period> periods = {
        {"month", Period::Month}, {"weekday", Period::Weekday}, {"year", Period::Year}};
    if (!WriteMoodSummary(periods.at(period), stdout) || std::fflush(stdout) != 0)
        return FailWith("standard output: cannot write to it");
    if (!plot.empty()) {
        if (const std::string failure = PlotMoods(plot); !failure.empty())
            return FailWith(failure);
    }
    return 0;
}

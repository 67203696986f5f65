// `check`: the report, one problem a line, then the notes and the summary.
#include <cstdio>

#include "tool/diary_check.h"
#include "tool/tool_command.h"

void SetUpCheck(CLI::App&, CommandLine&) {}

int RunCheck()
{
    const CheckReport report = CheckDiary();
    if (!report.error.empty())
        return FailWith(report.error);
    for (const std::string& problem : report.problems)
        std::printf("%s\n", problem.c_str());
    for (const std::string& note : report.notes)
        std::printf("%s\n", note.c_str());
    std::printf("%s\n", report.Summary().c_str());
    return report.ExitStatus();
}

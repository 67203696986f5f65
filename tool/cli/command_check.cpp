// `check`: the report, one problem a line, then the notes and the summary.
#include <cstdio>

#include <string>

#include "tool/inspect/conflict_copies.h"
#include "tool/inspect/diary_check.h"
#include "tool/cli/tool_command.h"

void SetUpCheck(CLI::App&, CommandLine&) {}

ExitStatus RunCheck()
{
    const CheckReport report = CheckDiary();
    if (!report.error.empty())
        return FailWith(report.error);
    for (const std::string& problem : report.problems)
        std::printf("%s\n", problem.c_str());
    const std::vector<std::string> copies = ConflictCopies();
    for (const std::string& copy : copies)
        std::printf("%s\n", ConflictCopyProblem(copy).c_str());
    for (const std::string& note : report.notes)
        std::printf("%s\n", note.c_str());
    std::printf("%s\n", report.Summary().c_str());
    return copies.empty() ? report.Status() : Graver(report.Status(), ExitStatus::Problems);
}

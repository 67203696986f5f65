#include "tool/cli/engine_printer.h"

#include <cstdio>

#include "tool/console/tool_messages.h"

bool PutText(const std::string& text)
{
    return std::fwrite(text.data(), 1, text.size(), stdout) == text.size();
}

void PrintLines(const std::vector<std::string>& lines)
{
    for (const std::string& line : lines)
        std::printf("%s\n", line.c_str());
}

ExitStatus Print(const EngineReport& report)
{
    PrintLines(report.lines);
    if (!report.problem.empty()) {
        std::fflush(stdout);
        WriteError(stderr, report.problem);
    }
    return report.status;
}

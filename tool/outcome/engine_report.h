// What an engine answers the command line: the lines it has to say, in their
// order, and the problem that stopped it, as values. Only tool/cli/ prints
// them: the lines to standard output, the problem to standard error.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "tool/outcome/exit_status.h"

struct EngineReport {
    std::vector<std::string> lines;  // for standard output, one line each
    std::string problem;             // for standard error; empty when there is none
    ExitStatus status = ExitStatus::Sound;

    void Say(std::string line) { lines.push_back(std::move(line)); }
    // Ends the report with `why`, the lines said so far kept.
    EngineReport& Stop(ExitStatus with, std::string why)
    {
        status = with;
        problem = std::move(why);
        return *this;
    }
};

// Runs the built tool (tarnwell-tool, or TWTOOL.EXE under Wine) as its own
// process, the way a user does, and keeps what it printed.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

struct ToolRun {
    int status = -1;  // the exit status; -1 when it did not exit normally
    std::string out;
    std::string err;
    bool timedOut = false;         // ended by the runner after the time it was given
    std::uint64_t peakMemory = 0;  // the most memory it held at once, in bytes; 0: unknown
};

// The tool beside this test executable.
std::filesystem::path ToolPath();

// Runs the tool with `arguments` in the current folder; a run that takes
// longer than `timeoutSeconds` (when not 0) is ended, so a hang fails a test
// instead of stopping it.
ToolRun RunTool(const std::vector<std::string>& arguments, int timeoutSeconds = 0);

// True when what the tool printed shows a crash or a sanitizer's report.
bool ShowsACrash(const ToolRun& run);

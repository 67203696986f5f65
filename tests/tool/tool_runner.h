// Runs the built tool (tarnwell-tool, or TWTOOL.EXE under Wine) as its own
// process, the way a user does, and keeps what it printed.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

struct ToolRun {
    int status = -1;  // the exit status; -1 when it did not exit normally
    std::string out;
    std::string err;
};

// The tool beside this test executable.
std::filesystem::path ToolPath();

// Runs the tool with `arguments` in the current folder.
ToolRun RunTool(const std::vector<std::string>& arguments);

// Another program built beside the tests (".exe" added on Windows), and running one.
std::filesystem::path TestProgramPath(const std::string& name);
ToolRun RunProgram(const std::filesystem::path& program, const std::vector<std::string>& arguments);

// True when what the tool printed shows a crash or a sanitizer's report.
bool ShowsACrash(const ToolRun& run);

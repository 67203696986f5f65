// Runs the built tool (tarnwell-tool, or TWTOOL.EXE under Wine) as its own
// process, the way a user does, and keeps what it printed.
#pragma once

#include <filesystem>
#include <memory>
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

// A program built beside the tests (its file name as the build gives it).
std::filesystem::path BesideTheTests(const std::string& program);

// A program started and left running until Wait (or the destructor).
class RunningProgram {
public:
    RunningProgram(const std::filesystem::path& program, const std::vector<std::string>& arguments);
    ~RunningProgram();
    RunningProgram(const RunningProgram&) = delete;
    RunningProgram& operator=(const RunningProgram&) = delete;
    ToolRun Wait();

private:
    struct Running;
    std::unique_ptr<Running> running;
};

// True when what the tool printed shows a crash or a sanitizer's report.
bool ShowsACrash(const ToolRun& run);

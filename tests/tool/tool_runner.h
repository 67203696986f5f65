// Runs the built tool (tarnwell-tool, or TWTOOL.EXE under Wine) as its own
// process, the way a user does, and keeps what it printed.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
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

#ifndef _WIN32
// Fault injection that is exact where a timed kill is luck (strace): runs the
// tool with `signal` ("SIGKILL", "SIGINT") sent at its `nth` call of any of
// `calls` ("rename,renameat2", "fsync", "write"). False when there is no strace.
bool HaveStrace();
ToolRun RunToolStoppedAt(const std::string& calls, int nth, const std::string& signal,
                         const std::vector<std::string>& arguments);
// How many of `calls` a run of the tool makes.
int CountToolCalls(const std::string& calls, const std::vector<std::string>& arguments);
// Each of `calls` a run of the tool makes, as strace writes it ("mkdir(\"x\", 0777) = 0").
std::vector<std::string> ToolCallsMade(const std::string& calls,
                                       const std::vector<std::string>& arguments);
#endif

// True when what the tool printed shows a crash or a sanitizer's report.
bool ShowsACrash(const ToolRun& run);

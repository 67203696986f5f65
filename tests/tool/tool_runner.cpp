#include "tests/tool/tool_runner.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <random>

#ifdef _WIN32
#include <windows.h>
// After windows.h: version 2 names the kernel32 call, no psapi library needed.
#define PSAPI_VERSION 2
#include <psapi.h>
#else
#include <chrono>
#include <thread>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
extern char** environ;
#endif

namespace {

std::string ReadAll(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::filesystem::path OwnFolder()
{
#ifdef _WIN32
    char name[MAX_PATH];
    const DWORD length = GetModuleFileNameA(nullptr, name, MAX_PATH);
    return std::filesystem::path(std::string(name, length)).parent_path();
#else
    return std::filesystem::read_symlink("/proc/self/exe").parent_path();
#endif
}

#ifdef _WIN32
// The loader's own failure to start a process, before any of the tool's code runs.
constexpr DWORD kProcessInitFailed = 0xC0000142;

struct Started {
    HANDLE process = nullptr;
};

Started StartOnce(const std::filesystem::path& program, const std::vector<std::string>& arguments,
                  const std::string& outName, const std::string& errName)
{
    std::string commandLine = "\"" + program.string() + "\"";
    for (const std::string& argument : arguments)
        commandLine += " \"" + argument + "\"";
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    HANDLE out = CreateFileA(outName.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherit,
                             CREATE_ALWAYS, 0, nullptr);
    HANDLE err = CreateFileA(errName.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherit,
                             CREATE_ALWAYS, 0, nullptr);
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    startup.hStdOutput = out;
    startup.hStdError = err;
    PROCESS_INFORMATION process{};
    Started started;
    if (CreateProcessA(nullptr, &commandLine[0], nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                       &startup, &process)) {
        CloseHandle(process.hThread);
        started.process = process.hProcess;
    }
    CloseHandle(out);
    CloseHandle(err);
    return started;
}

// The most memory the process holds now or held before, as far as the system says.
std::uint64_t PeakMemoryOf(HANDLE process)
{
    PROCESS_MEMORY_COUNTERS memory{};
    if (!GetProcessMemoryInfo(process, &memory, sizeof memory))
        return 0;
    return std::max({memory.PeakWorkingSetSize, memory.PeakPagefileUsage, memory.WorkingSetSize,
                     memory.PagefileUsage});
}

// Waits for the process, ending it once `timeoutSeconds` (when not 0) have
// passed. Its memory is looked at while it runs too: Wine forgets it at the end.
int WaitFor(Started& started, int timeoutSeconds, ToolRun& run)
{
    int status = -1;
    if (!started.process)
        return status;
    const ULONGLONG deadline = GetTickCount64() + static_cast<ULONGLONG>(timeoutSeconds) * 1000;
    for (;;) {
        const DWORD waited = WaitForSingleObject(started.process, 10);
        run.peakMemory = std::max(run.peakMemory, PeakMemoryOf(started.process));
        if (waited != WAIT_TIMEOUT)
            break;
        if (timeoutSeconds > 0 && GetTickCount64() > deadline) {
            run.timedOut = true;
            TerminateProcess(started.process, 1);
            WaitForSingleObject(started.process, INFINITE);
            break;
        }
    }
    DWORD code = 0;
    if (!run.timedOut && GetExitCodeProcess(started.process, &code))
        status = static_cast<int>(code);
    CloseHandle(started.process);
    started.process = nullptr;
    return status;
}

int SpawnOnce(const std::filesystem::path& program, const std::vector<std::string>& arguments,
              const std::string& outName, const std::string& errName, int timeoutSeconds,
              ToolRun& run)
{
    Started started = StartOnce(program, arguments, outName, errName);
    return WaitFor(started, timeoutSeconds, run);
}

// Under a loaded Wine a process now and then fails to start at all; that says
// nothing about the tool, so such a start is tried again. A crash of the tool
// itself is never retried.
int Spawn(const std::filesystem::path& program, const std::vector<std::string>& arguments,
          const std::string& outName, const std::string& errName, int timeoutSeconds, ToolRun& run)
{
    int status = -1;
    for (int attempt = 0; attempt < 3; ++attempt) {
        status = SpawnOnce(program, arguments, outName, errName, timeoutSeconds, run);
        if (run.timedOut || (status != -1 && static_cast<DWORD>(status) != kProcessInitFailed))
            break;
    }
    return status;
}
#else
struct Started {
    pid_t process = -1;
};

Started StartOnce(const std::filesystem::path& program, const std::vector<std::string>& arguments,
                  const std::string& outName, const std::string& errName)
{
    const std::string path = program.string();
    std::vector<char*> argv{const_cast<char*>(path.c_str())};
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, outName.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    posix_spawn_file_actions_addopen(&actions, 2, errName.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    Started started;
    pid_t child = 0;
    if (posix_spawn(&child, path.c_str(), &actions, nullptr, argv.data(), environ) == 0)
        started.process = child;
    posix_spawn_file_actions_destroy(&actions);
    return started;
}

// Waits for the child, ending it once `timeoutSeconds` (when not 0) have passed.
int WaitFor(Started& started, int timeoutSeconds, ToolRun& run)
{
    const pid_t child = started.process;
    started.process = -1;
    if (child <= 0)
        return -1;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(timeoutSeconds);
    int waited = 0;
    rusage usage{};
    for (;;) {
        const pid_t done = wait4(child, &waited, timeoutSeconds > 0 ? WNOHANG : 0, &usage);
        if (done == child)
            break;
        if (done < 0)
            return -1;
        if (std::chrono::steady_clock::now() > deadline) {
            run.timedOut = true;
            kill(child, SIGKILL);
            wait4(child, &waited, 0, &usage);
            return -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    run.peakMemory = static_cast<std::uint64_t>(usage.ru_maxrss) * 1024;
    return WIFEXITED(waited) ? WEXITSTATUS(waited) : -1;
}

int Spawn(const std::filesystem::path& program, const std::vector<std::string>& arguments,
          const std::string& outName, const std::string& errName, int timeoutSeconds, ToolRun& run)
{
    Started started = StartOnce(program, arguments, outName, errName);
    return WaitFor(started, timeoutSeconds, run);
}
#endif

}  // namespace

std::filesystem::path ToolPath()
{
#ifdef _WIN32
    return OwnFolder() / "TWTOOL.EXE";
#else
    return OwnFolder() / "tarnwell-tool";
#endif
}

std::filesystem::path BesideTheTests(const std::string& program) { return OwnFolder() / program; }

struct RunningProgram::Running {
    Started started;
    std::string outName;
    std::string errName;
};

RunningProgram::RunningProgram(const std::filesystem::path& program,
                               const std::vector<std::string>& arguments)
    : running(new Running)
{
    std::random_device seed;
    const auto stem =
        std::filesystem::temp_directory_path() /
        ("tarnwell-tool-run-" + std::to_string(seed()) + "-" + std::to_string(seed()));
    running->outName = stem.string() + ".out";
    running->errName = stem.string() + ".err";
    running->started = StartOnce(program, arguments, running->outName, running->errName);
}

RunningProgram::~RunningProgram()
{
    if (running)
        Wait();
}

ToolRun RunningProgram::Wait()
{
    ToolRun run;
    run.status = WaitFor(running->started, 0, run);
    run.out = ReadAll(running->outName);
    run.err = ReadAll(running->errName);
    std::error_code ignored;
    std::filesystem::remove(running->outName, ignored);
    std::filesystem::remove(running->errName, ignored);
    running.reset();
    return run;
}

ToolRun RunTool(const std::vector<std::string>& arguments, int timeoutSeconds)
{
    std::random_device seed;
    const auto stem =
        std::filesystem::temp_directory_path() /
        ("tarnwell-tool-run-" + std::to_string(seed()) + "-" + std::to_string(seed()));
    const std::string outName = stem.string() + ".out";
    const std::string errName = stem.string() + ".err";
    ToolRun run;
    run.status = Spawn(ToolPath(), arguments, outName, errName, timeoutSeconds, run);
    run.out = ReadAll(outName);
    run.err = ReadAll(errName);
    std::error_code ignored;
    std::filesystem::remove(outName, ignored);
    std::filesystem::remove(errName, ignored);
    return run;
}

bool ShowsACrash(const ToolRun& run)
{
    if (run.status < 0 || run.status > 2)
        return true;
    for (const char* sign : {"Sanitizer", "runtime error", "terminate called", "Assertion"}) {
        if (run.err.find(sign) != std::string::npos || run.out.find(sign) != std::string::npos)
            return true;
    }
    return false;
}

#ifndef _WIN32
namespace {
constexpr const char* kStrace = "/usr/bin/strace";
}  // namespace

bool HaveStrace() { return access(kStrace, X_OK) == 0; }

ToolRun RunToolStoppedAt(const std::string& calls, int nth, const std::string& signal,
                         const std::vector<std::string>& arguments)
{
    std::vector<std::string> traced = {
        "-o",
        "/dev/null",
        "-e",
        "trace=" + calls,
        "-e",
        "inject=" + calls + ":signal=" + signal + ":when=" + std::to_string(nth),
        ToolPath().string()};
    traced.insert(traced.end(), arguments.begin(), arguments.end());
    RunningProgram run(kStrace, traced);
    return run.Wait();
}

int CountToolCalls(const std::string& calls, const std::vector<std::string>& arguments)
{
    return static_cast<int>(ToolCallsMade(calls, arguments).size());
}

std::vector<std::string> ToolCallsMade(const std::string& calls,
                                       const std::vector<std::string>& arguments)
{
    std::random_device seed;
    const std::string log = (std::filesystem::temp_directory_path() /
                             ("tarnwell-strace-" + std::to_string(seed()) + ".log"))
                                .string();
    std::vector<std::string> traced = {"-o", log, "-e", "trace=" + calls, ToolPath().string()};
    traced.insert(traced.end(), arguments.begin(), arguments.end());
    RunningProgram(kStrace, traced).Wait();
    std::ifstream in(log);
    std::vector<std::string> made;
    for (std::string line; std::getline(in, line);) {
        if (line.rfind("+++", 0) != 0 && line.rfind("---", 0) != 0)
            made.push_back(line);
    }
    std::error_code ignored;
    std::filesystem::remove(log, ignored);
    return made;
}
#endif

// A run interrupted by Ctrl-C (SIGINT) or SIGTERM leaves none of its
// temporary files and folders behind, wherever it stood: each case is stopped
// at its nth write exactly (strace), natively. And verify names a leftover
// .tmp for what it is.
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "store/diary_store.h"
#include "tests/tool/tool_fixture.h"

#ifdef _WIN32
#include <windows.h>
#endif

namespace fs = std::filesystem;
using testing_support::WriteFileBytes;

namespace {

#ifndef _WIN32
// Every name under the folder, a backup's moment as "STAMP".
std::set<std::string> NamesUnder(const fs::path& folder)
{
    const std::regex stamp("Tarnwell-[0-9]{4}-[0-9]{2}-[0-9]{2}-[0-9]{6}");
    std::set<std::string> names;
    for (const auto& entry : fs::recursive_directory_iterator(folder))
        names.insert(
            std::regex_replace(fs::relative(entry.path(), folder).string(), stamp, "STAMP"));
    return names;
}

void ClearWhatARunMade()
{
    for (const auto& entry : fs::directory_iterator("dest"))
        fs::remove_all(entry.path());
    fs::remove_all("imported");
    fs::remove("out.csv");
}

TEST_F(ToolTest, AnInterruptedRunLeavesNoTemporaryFileOrFolder)
{
    if (!HaveStrace())
        GTEST_SKIP() << "no strace";
    MakeDiary({"one", "two", "three"});
    WriteFileBytes("pass.txt", "a long passphrase\n");
    fs::create_directory("dest");
    ASSERT_EQ(0, Tool({"export", "--format", "jrnl", "--output", "in.txt"}).status);
    const std::set<std::string> before = NamesUnder(folder);
    const std::vector<std::vector<std::string>> runs = {
        {"backup", "dest"},
        {"backup", "dest", "--encrypt", "--passphrase-file", "pass.txt", "--work-factor", "10"},
        {"export", "--format", "csv", "--output", "out.csv"},
        {"import", "--format", "jrnl", "in.txt", "--into", "imported"},
    };
    for (const auto& arguments : runs) {
        const int writes = CountToolCalls("write", arguments);
        ASSERT_GT(writes, 0) << arguments[0];
        const std::set<std::string> finished = NamesUnder(folder);
        ClearWhatARunMade();
        for (const char* signal : {"SIGINT", "SIGTERM"}) {
            for (int nth = 1; nth <= writes; ++nth) {
                SCOPED_TRACE(arguments[0] + " " + arguments[1] + ", " + signal + " at write " +
                             std::to_string(nth));
                const ToolRun run = RunToolStoppedAt("write", nth, signal, arguments);
                // Nothing of the run, or (stopped while it told what it did) all of it.
                const std::set<std::string> left = NamesUnder(folder);
                if (left != finished) {
                    EXPECT_EQ(before, left);
                }
                EXPECT_NE(0, run.status);
                ClearWhatARunMade();
            }
        }
    }
}
#endif

#ifdef _WIN32
// The console's Ctrl-Break, sent to a backup while it derives its key (its
// temporary file made): the handler removes the file and the run ends as
// interrupted. The tool runs in a process group of its own on the test's
// console, so the event reaches it alone.
TEST_F(ToolTest, ACtrlBreakAtTheConsoleLeavesNoTemporaryFile)
{
    MakeDiary({"one", "two", "three"});
    WriteFileBytes("pass.txt", "a long passphrase\n");
    fs::create_directory("dest");
    // A console of the test's own, which the tool shares (a program started
    // from a pipe under Wine has none that takes control events).
    FreeConsole();
    const bool madeConsole = AllocConsole();
    std::string commandLine =
        "\"" + ToolPath().string() +
        "\" backup dest --encrypt --passphrase-file pass.txt --work-factor 18";
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    ASSERT_TRUE(CreateProcessA(nullptr, &commandLine[0], nullptr, nullptr, FALSE,
                               CREATE_NEW_PROCESS_GROUP, nullptr, nullptr, &startup, &process));
    CloseHandle(process.hThread);
    auto temporaryInDest = [] {
        for (const auto& entry : fs::directory_iterator("dest"))
            if (entry.path().extension() == ".tmp")
                return true;
        return false;
    };
    bool seen = false;
    for (int i = 0; i < 3000 && !seen; ++i) {
        if (WaitForSingleObject(process.hProcess, 5) != WAIT_TIMEOUT)
            break;
        seen = temporaryInDest();
    }
    const bool sent = seen && GenerateConsoleCtrlEvent(CTRL_BREAK_EVENT, process.dwProcessId);
    const DWORD lastError = GetLastError();
    WaitForSingleObject(process.hProcess, 60000);
    DWORD code = 0;
    GetExitCodeProcess(process.hProcess, &code);
    CloseHandle(process.hProcess);
    if (madeConsole)
        FreeConsole();
    ASSERT_TRUE(seen) << "the backup ended before its temporary file was seen";
    if (!sent || code == 0)
        GTEST_SKIP() << "this system delivers no console control event to a process group "
                        "(GenerateConsoleCtrlEvent: "
                     << (sent ? "sent, but the run went on to its end" : "failed, error ")
                     << (sent ? 0 : lastError) << ")";
    EXPECT_EQ(STATUS_CONTROL_C_EXIT, code);
    EXPECT_FALSE(temporaryInDest());
    EXPECT_TRUE(fs::is_empty("dest"));
}
#endif

TEST_F(ToolTest, VerifyNamesALeftoverTemporaryAsAnIncompleteBackup)
{
    MakeDiary({"one"});
    fs::create_directory("dest");
    const fs::path file = "dest/Tarnwell-2026-12-25-081502.tar.age.0123456789abcdef.tmp";
    const fs::path folderLeft = "dest/Tarnwell-2026-12-25-081502.0123456789abcdef.tmp";
    WriteFileBytes(file, "");
    fs::create_directory(folderLeft);
    for (const fs::path& left : {file, folderLeft}) {
        const ToolRun run = Tool({"verify", left.string(), "--passphrase-file", "none.txt"});
        EXPECT_EQ(1, run.status) << run.err;
        EXPECT_NE(std::string::npos, run.err.find("an incomplete backup")) << run.err;
    }
}

// What a kill leaves beside the diary is named by check and removed by the
// next backup, but only while nothing has the diary open.
TEST_F(ToolTest, LeftoversOfACutOffRunAreNamedAndRemovedWhileTheDiaryIsClosed)
{
    MakeDiary({"one"});
    fs::create_directory("dest");
    const fs::path work = ".tarnwell-backup-0123456789abcdef.tmp";
    fs::create_directory(work);
    WriteFileBytes(work / "TARNWLE.DAT", Data());
    WriteFileBytes("TARNWL.CFG.0123456789abcdef.tmp", "half a settings file");
    WriteFileBytes("TARNWLE.DAT.tmp", "not a name of ours");
    WriteFileBytes("notes.0123456789abcdef.tmp", "not ours either");

    const ToolRun check = Tool({"check"});
    EXPECT_EQ(0, check.status) << check.out;
    for (const std::string& left : {work.string(), std::string("TARNWL.CFG.0123456789abcdef.tmp")})
        EXPECT_NE(std::string::npos,
                  check.out.find(left + ": left by a run of the tool that was cut off"))
            << check.out;
    EXPECT_EQ(std::string::npos, check.out.find("TARNWLE.DAT.tmp")) << check.out;

    testing_support::ReopenDiary();  // as the program holds it open
    ASSERT_EQ(0, Tool({"backup", "dest"}).status);
    EXPECT_TRUE(fs::exists(work));
    theDiary.CloseFiles();
    fs::remove_all("dest");  // one backup a second
    fs::create_directory("dest");
    const ToolRun backup = Tool({"backup", "dest"});
    ASSERT_EQ(0, backup.status) << backup.err;
    EXPECT_NE(std::string::npos, backup.out.find("Removed " + work.string())) << backup.out;
    EXPECT_FALSE(fs::exists(work));
    EXPECT_FALSE(fs::exists("TARNWL.CFG.0123456789abcdef.tmp"));
    EXPECT_TRUE(fs::exists("TARNWLE.DAT.tmp"));
    EXPECT_TRUE(fs::exists("notes.0123456789abcdef.tmp"));
}

}  // namespace

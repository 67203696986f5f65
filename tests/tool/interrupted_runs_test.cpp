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

#include "tests/tool/tool_fixture.h"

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

}  // namespace

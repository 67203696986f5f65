// The tool leaves no copy of the diary behind, in its folder or elsewhere: an
// export to a pipe closed after its first bytes writes no file, and a link
// planted under a name a repair's new index might take is not written through.
// POSIX only (a pipe the reader closes, a planted link).
#ifndef _WIN32

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/tool/tool_fixture.h"

using testing_support::ReadFileBytes;
using testing_support::WriteFileBytes;

namespace {

std::vector<std::string> NamesIn(const std::filesystem::path& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

TEST_F(ToolTest, AnExportToAPipeClosedEarlyLeavesNoPlainCopy)
{
    std::vector<std::string> texts(200, std::string(3000, 's'));
    MakeDiary(texts);
    const std::filesystem::path scratch = folder.string() + "-tmp";
    std::filesystem::create_directories(scratch);
    const std::vector<std::string> before = NamesIn(folder);

    int pipeEnds[2];
    ASSERT_EQ(pipe(pipeEnds), 0);
    const std::string tool = ToolPath().string();
    const std::string dir = folder.string();
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        dup2(pipeEnds[1], 1);
        close(pipeEnds[0]);
        close(pipeEnds[1]);
        signal(SIGPIPE, SIG_DFL);  // as a shell starts it
        setenv("TMPDIR", scratch.c_str(), 1);
        execl(tool.c_str(), tool.c_str(), "--dir", dir.c_str(), "export", "--format", "text",
              static_cast<char*>(nullptr));
        _exit(127);
    }
    close(pipeEnds[1]);
    char first[100];
    EXPECT_EQ(read(pipeEnds[0], first, sizeof first), static_cast<ssize_t>(sizeof first));
    close(pipeEnds[0]);  // as `head -c 100` does
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFSIGNALED(status) || WEXITSTATUS(status) != 0);

    EXPECT_EQ(NamesIn(folder), before);
    EXPECT_TRUE(std::filesystem::is_empty(scratch));
    std::filesystem::remove_all(scratch);
}

TEST_F(ToolTest, RepairNeverWritesThroughAPlantedLink)
{
    MakeDiary({"one", "two"});
    WriteFileBytes("TARNWLI.DAT", Index().substr(0, 28));
    const std::filesystem::path victim = folder.string() + "-victim";
    WriteFileBytes(victim, "not the index");
    std::filesystem::create_symlink(victim, "TARNWLI.DAT.tmp");
    const ToolRun repair = Tool({"repair", "--write"});
    EXPECT_EQ(repair.status, 0) << repair.err;
    EXPECT_EQ(ReadFileBytes(victim), "not the index");
    EXPECT_EQ(Walk(), made);
    std::filesystem::remove(victim);
}

// The tool's exit status when run on `folder` with no temporary folder to
// be had (TMPDIR names none), its output thrown away.
int ExitStatusWithoutTemporaryFolder(const std::filesystem::path& folder,
                                     std::vector<std::string> arguments)
{
    const std::string tool = ToolPath().string();
    arguments.insert(arguments.begin(), {tool, "--dir", folder.string()});
    const pid_t child = fork();
    if (child == 0) {
        setenv("TMPDIR", (folder.string() + "-no-such-folder").c_str(), 1);
        std::freopen("/dev/null", "w", stdout);
        std::vector<char*> argv;
        for (std::string& argument : arguments)
            argv.push_back(argument.data());
        argv.push_back(nullptr);
        execv(tool.c_str(), argv.data());
        _exit(127);
    }
    int status = 0;
    if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status))
        return -1;
    return WEXITSTATUS(status);
}

// The plain copy an encrypted backup checks, and the plain files verify
// unpacks, never pass through a shared temporary folder, and go again.
TEST_F(ToolTest, AnEncryptedBackupAndItsVerifyNeedNoSharedTemporaryFolder)
{
    MakeDiary({"one", "two", "three"});
    const std::filesystem::path destination = folder.string() + "-dest";
    std::filesystem::create_directories(destination);
    const std::filesystem::path passphrase = folder.string() + "-pass.txt";
    WriteFileBytes(passphrase, "a long passphrase\n");
    const std::vector<std::string> before = NamesIn(folder);
    EXPECT_EQ(0, ExitStatusWithoutTemporaryFolder(
                     folder, {"backup", destination.string(), "--encrypt", "--passphrase-file",
                              passphrase.string(), "--work-factor", "10"}));
    const std::vector<std::string> backups = NamesIn(destination);
    ASSERT_EQ(backups.size(), 1u);
    EXPECT_EQ(
        0, ExitStatusWithoutTemporaryFolder(folder, {"verify", (destination / backups[0]).string(),
                                                     "--passphrase-file", passphrase.string()}));
    EXPECT_EQ(NamesIn(folder), before);
    for (const auto& path : {destination, passphrase})
        std::filesystem::remove_all(path);
}

TEST_F(ToolTest, ImportNeverWritesThroughAPlantedLink)
{
    WriteFileBytes("journal.txt", "[2020-01-02 10:00] A title\nThe body.\n");
    std::filesystem::create_directory("new");
    const std::filesystem::path victim = folder.string() + "-victim";
    WriteFileBytes(victim, "not a diary");
    for (const char* name :
         {"new/TARNWLE.DAT.tmp", "new/TARNWLI.DAT.tmp", "new/TARNWLE.DAT.import"})
        std::filesystem::create_symlink(victim, name);
    const ToolRun import = Tool({"import", "--format", "jrnl", "journal.txt", "--into", "new"});
    EXPECT_EQ(import.status, 0) << import.err;
    EXPECT_EQ(ReadFileBytes(victim), "not a diary");
    EXPECT_TRUE(std::filesystem::is_regular_file("new/TARNWLE.DAT"));
    EXPECT_TRUE(std::filesystem::is_regular_file("new/TARNWLI.DAT"));
    std::filesystem::remove(victim);
}

}  // namespace

#endif

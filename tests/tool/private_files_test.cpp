// Every folder and file the tool makes holds the diary's text: only the user
// may read it, whatever the umask it was started with. Natively only (on
// Windows new files take the access rules of the folder they are made in).
#include <gtest/gtest.h>

#ifndef _WIN32

#include <sys/stat.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/tool/tool_fixture.h"

namespace fs = std::filesystem;
using testing_support::WriteFileBytes;

namespace {

std::string OctalMode(unsigned mode)
{
    char text[8];
    std::snprintf(text, sizeof text, "%03o", mode & 0777);
    return text;
}

class PrivateFilesTest : public ToolTest {
protected:
    void SetUp() override
    {
        ToolTest::SetUp();
        before = umask(022);
    }
    void TearDown() override
    {
        umask(before);
        ToolTest::TearDown();
    }
    // Every name under `path` (itself included) that others may read, with its mode.
    static std::string OpenToOthers(const fs::path& path)
    {
        std::string open;
        auto look = [&](const fs::path& one) {
            const auto mode = static_cast<unsigned>(fs::status(one).permissions());
            if ((mode & 077) != 0)
                open += one.string() + " " + OctalMode(mode) + "; ";
        };
        look(path);
        if (fs::is_directory(path)) {
            for (const auto& entry : fs::recursive_directory_iterator(path))
                look(entry.path());
        }
        return open;
    }
    mode_t before = 0;
};

TEST_F(PrivateFilesTest, EverythingTheToolMakesIsTheUsersAlone)
{
    MakeDiary({"one", "two", "three"});
    WriteFileBytes("pass.txt", "a long passphrase\n");
    fs::create_directory("dest");
    const std::vector<std::vector<std::string>> runs = {
        {"backup", "dest"},
        {"backup", "dest", "--encrypt", "--passphrase-file", "pass.txt", "--work-factor", "10"},
        {"export", "--format", "csv", "--output", "out.csv"},
        {"export", "--format", "jrnl", "--output", "out.txt"},
        {"import", "--format", "jrnl", "out.txt", "--into", "imported"},
    };
    for (const auto& arguments : runs) {
        const ToolRun run = Tool(arguments);
        ASSERT_EQ(0, run.status) << arguments[0] << ": " << run.err;
    }
    std::vector<fs::path> backups;
    for (const auto& entry : fs::directory_iterator("dest"))
        backups.push_back(entry.path());
    ASSERT_EQ(2u, backups.size());
    for (const fs::path& backup : backups) {
        const std::string into = backup.extension().empty() ? "restored-folder" : "restored-age";
        const ToolRun run =
            Tool({"restore", backup.string(), "--into", into, "--passphrase-file", "pass.txt"});
        ASSERT_EQ(0, run.status) << run.err;
        EXPECT_EQ("", OpenToOthers(into));
    }
    // A repair that writes: the index lost, rebuilt, the old files kept as .BAK.
    fs::resize_file("TARNWLI.DAT", 28);
    const ToolRun repair = Tool({"repair", "--write"});
    ASSERT_EQ(0, repair.status) << repair.err;
    for (const fs::path& backup : backups)
        EXPECT_EQ("", OpenToOthers(backup));
    for (const char* name :
         {"out.csv", "out.txt", "imported", "TARNWLI.DAT", "TARNWLI.BAK", "TARNWLE.BAK"})
        EXPECT_EQ("", OpenToOthers(name)) << name;
}

}  // namespace

#endif

// Restore, import and backup killed at every rename and every flush to the
// disk they make (strace stops each run at exactly that call), natively: what
// they were making is then either not there at all, under none of its names,
// or there whole. What a kill leaves is only ever under a temporary name.
#include <gtest/gtest.h>

#ifndef _WIN32

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "tests/tool/tool_fixture.h"

namespace fs = std::filesystem;
using testing_support::ReadFileBytes;
using testing_support::WriteFileBytes;

namespace {

// strace counts each call on its own.
const char* const kCutCalls[] = {"rename", "renameat", "renameat2", "fsync", "fdatasync"};

class CutOffRunTest : public ToolTest {
protected:
    void SetUp() override
    {
        ToolTest::SetUp();
        if (!HaveStrace())
            GTEST_SKIP() << "no strace";
        MakeDiary({"one", "two entries\r\nand a line", "three"});
        WriteFileBytes("TARNWL.CFG", std::string(49, '\x1e'));
        WriteFileBytes("pass.txt", "a long passphrase\n");
        fs::create_directory("dest");
    }

    // Runs `arguments` once whole, then once killed at each of its cut calls:
    // after each, `judge` says what is wrong ("" when nothing), and `reset`
    // puts things back as they were before the run.
    void KillAtEveryCall(const std::vector<std::string>& arguments,
                         const std::function<std::string()>& judge,
                         const std::function<void()>& reset)
    {
        int all = 0;
        for (const char* call : kCutCalls) {
            const int calls = CountToolCalls(call, arguments);
            EXPECT_EQ("", judge()) << "after a whole run";
            reset();
            all += calls;
            for (int nth = 1; nth <= calls; ++nth) {
                SCOPED_TRACE(arguments[0] + " killed at " + call + " " + std::to_string(nth) +
                             " of " + std::to_string(calls));
                const ToolRun run = RunToolStoppedAt(call, nth, "SIGKILL", arguments);
                EXPECT_NE(0, run.status);
                EXPECT_EQ("", judge());
                reset();
            }
        }
        EXPECT_GT(all, 2) << arguments[0];
    }

    // "" when `folder` holds the diary's three files as made, or (when
    // `orAbsent`) when `empty` says it is as before: missing or empty.
    std::string WholeOrAsBefore(const fs::path& diary, bool existedEmpty)
    {
        std::error_code error;
        if (!fs::exists(diary))
            return existedEmpty ? "the empty folder is gone" : "";
        if (fs::is_empty(diary))
            return existedEmpty ? "" : "an empty folder left behind";
        std::string wrong;
        for (const char* file : {"TARNWLE.DAT", "TARNWLI.DAT", "TARNWL.CFG"}) {
            if (ReadFileBytes(diary / file) != ReadFileBytes(file))
                wrong += std::string(file) + " is not whole; ";
        }
        const auto count = std::distance(fs::directory_iterator(diary), fs::directory_iterator());
        if (count != 3)
            wrong += std::to_string(count) + " files in it; ";
        return wrong;
    }

    // Leftovers under temporary names are all a kill may leave; they go here.
    static void RemoveTemporaries(const fs::path& where)
    {
        std::vector<fs::path> left;
        for (const auto& entry : fs::directory_iterator(where)) {
            if (entry.path().extension() == ".tmp")
                left.push_back(entry.path());
        }
        for (const fs::path& path : left)
            fs::remove_all(path);
    }

    fs::path OneBackup(bool encrypt)
    {
        std::vector<std::string> arguments = {"backup", "dest"};
        if (encrypt)
            arguments.insert(arguments.end(),
                             {"--encrypt", "--passphrase-file", "pass.txt", "--work-factor", "10"});
        EXPECT_EQ(0, Tool(arguments).status);
        return fs::directory_iterator("dest")->path();
    }
};

TEST_F(CutOffRunTest, ARestoreIsThereWholeOrNotAtAll)
{
    for (bool encrypted : {false, true}) {
        const fs::path backup = OneBackup(encrypted);
        for (bool existedEmpty : {false, true}) {
            SCOPED_TRACE(std::string(encrypted ? "encrypted" : "folder") +
                         (existedEmpty ? ", into an empty folder" : ", into a new folder"));
            const fs::path into = folder / "restored";
            auto reset = [&] {
                fs::remove_all(into);
                RemoveTemporaries(folder);
                if (existedEmpty)
                    fs::create_directory(into);
            };
            reset();
            KillAtEveryCall(
                {"restore", backup.string(), "--into", into.string(), "--passphrase-file",
                 "pass.txt"},
                [&] { return WholeOrAsBefore(into, existedEmpty); }, reset);
        }
        fs::remove_all(backup);
    }
}

TEST_F(CutOffRunTest, AnImportIsThereWholeOrNotAtAll)
{
    ASSERT_EQ(0, Tool({"export", "--format", "jrnl", "--output", "in.txt"}).status);
    const fs::path into = folder / "imported";
    KillAtEveryCall(
        {"import", "--format", "jrnl", "in.txt", "--into", into.string()},
        [&] {
            if (!fs::exists(into))
                return std::string();
            const auto count =
                std::distance(fs::directory_iterator(into), fs::directory_iterator());
            if (count != 2 || !fs::exists(into / "TARNWLE.DAT") ||
                !fs::exists(into / "TARNWLI.DAT"))
                return std::to_string(count) + " files in the new diary's folder";
            return std::string();
        },
        [&] {
            fs::remove_all(into);
            RemoveTemporaries(folder);
        });
}

// Into a folder that holds other files: after a kill the folder has no diary,
// or (once the next run there has finished a decided import) the whole one.
TEST_F(CutOffRunTest, AnImportIntoAFolderWithOtherFilesIsThereWholeOrNotAtAll)
{
    ASSERT_EQ(0, Tool({"export", "--format", "jrnl", "--output", "in.txt"}).status);
    const fs::path into = folder / "used";
    fs::create_directory(into);
    WriteFileBytes(into / "notes.txt", "the user's own");
    const std::vector<std::string> import = {"import", "--format", "jrnl",
                                             "in.txt", "--into",   into.string()};
    auto judge = [&] {
        const ToolRun check = RunTool({"--dir", into.string(), "check"});
        std::string wrong;
        if (ReadFileBytes(into / "notes.txt") != "the user's own")
            wrong += "notes.txt changed; ";
        const bool data = fs::exists(into / "TARNWLE.DAT");
        const bool index = fs::exists(into / "TARNWLI.DAT");
        if (data != index)
            wrong += "one diary file without the other; ";
        if (data && check.out.find("3 entries, no problems") == std::string::npos)
            wrong += "check: " + check.out + check.err;
        for (const auto& entry : fs::directory_iterator(into)) {
            const std::string name = entry.path().filename().string();
            if (name != "notes.txt" && name != "TARNWLE.DAT" && name != "TARNWLI.DAT" &&
                entry.path().extension() != ".tmp")
                wrong += name + " left; ";
        }
        return wrong;
    };
    auto reset = [&] {
        fs::remove(into / "TARNWLE.DAT");
        fs::remove(into / "TARNWLI.DAT");
        RemoveTemporaries(into);
        RemoveTemporaries(folder);
    };
    KillAtEveryCall(import, judge, reset);
    // Stopped midway by Ctrl-C, while it writes: exactly as before, not even a temporary.
    const int writes = CountToolCalls("write", import);
    for (int nth = 1; nth <= writes; ++nth) {
        SCOPED_TRACE("interrupted at write " + std::to_string(nth));
        RunToolStoppedAt("write", nth, "SIGINT", import);
        if (!fs::exists(into / "TARNWLE.DAT")) {
            EXPECT_EQ(1, std::distance(fs::directory_iterator(into), fs::directory_iterator()));
        }
        reset();
    }
}

TEST_F(CutOffRunTest, ABackupIsThereWholeOrNotAtAll)
{
    for (bool encrypt : {false, true}) {
        SCOPED_TRACE(encrypt ? "encrypted" : "folder");
        std::vector<std::string> arguments = {"backup", "dest"};
        if (encrypt)
            arguments.insert(arguments.end(),
                             {"--encrypt", "--passphrase-file", "pass.txt", "--work-factor", "10"});
        KillAtEveryCall(
            arguments,
            [&] {
                std::string wrong;
                for (const auto& entry : fs::directory_iterator("dest")) {
                    if (entry.path().extension() == ".tmp")
                        continue;
                    const ToolRun verified =
                        Tool({"verify", entry.path().string(), "--passphrase-file", "pass.txt"});
                    if (verified.status != 0)
                        wrong += entry.path().string() + ": " + verified.err;
                }
                return wrong;
            },
            [&] {
                fs::remove_all("dest");
                fs::create_directory("dest");
                RemoveTemporaries(folder);
            });
    }
}

}  // namespace

#endif

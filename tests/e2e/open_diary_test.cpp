// A repair that would replace the index waits until the program has closed the
// diary: while TARNWL.EXE runs it is refused and changes nothing. And the
// program started during a repair waits for it, says so, and opens the diary
// once it is done.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "res/resource.h"
#include "store/diary_lock.h"
#include "tests/e2e/program_driver.h"
#include "tests/tool/tool_runner.h"

namespace {

TEST(OpenDiary, RepairWriteIsRefusedWhileTheProgramRunsAndDoneAfter)
{
    e2e::DiaryFolder folder;
    {
        e2e::Program program(folder);
        ASSERT_TRUE(program.Started());
        ASSERT_NO_FATAL_FAILURE(e2e::WriteEntry(program, "kept through the repair"));
        program.Command(IDM_EXIT);
        ASSERT_TRUE(program.WaitForExit());
    }
    folder.Write("TARNWLI.DAT", {});  // lost: a repair has it to rebuild
    const std::vector<unsigned char> data = folder.Read("TARNWLE.DAT");
    const std::vector<std::string> repair = {"--dir", folder.path(), "repair", "--write"};
    {
        e2e::Program program(folder);
        ASSERT_TRUE(program.Started());
        const ToolRun refused = RunTool(repair);
        EXPECT_EQ(refused.status, 2) << refused.out << refused.err;
        EXPECT_NE(refused.err.find("Tarnwell has this diary open: close it first"),
                  std::string::npos)
            << refused.err;
        EXPECT_TRUE(folder.Read("TARNWLI.DAT").empty());
        EXPECT_FALSE(folder.Exists("TARNWLE.BAK"));
        program.Command(IDM_EXIT);
        ASSERT_TRUE(program.WaitForExit());
    }
    const ToolRun done = RunTool(repair);
    EXPECT_EQ(done.status, 0) << done.out << done.err;
    EXPECT_EQ(folder.Read("TARNWLI.DAT").size(), 28u);
    EXPECT_EQ(folder.Read("TARNWLE.DAT"), data);
}

TEST(OpenDiary, TheProgramStartedDuringARepairWaitsSaysSoAndOpensAfterIt)
{
    e2e::DiaryFolder folder;
    {
        e2e::Program program(folder);
        ASSERT_TRUE(program.Started());
        ASSERT_NO_FATAL_FAILURE(e2e::WriteEntry(program, "saved before the repair"));
        program.Command(IDM_EXIT);
        ASSERT_TRUE(program.WaitForExit());
    }
    // What a repair holds while it replaces the index.
    std::optional<DiaryReplacement> repairing;
    repairing.emplace(folder.File("TARNWLE.DAT").c_str());
    ASSERT_FALSE(repairing->InUse());
    e2e::Program program(folder, false);
    // After the store's wait of 5 s; a box just made may not hold its text yet.
    e2e::MessageBoxSeen box;
    for (int tries = 0; tries < 100 && box.text.empty(); ++tries) {
        box = program.WaitForMessageBox(15000);
        if (box.text.empty())
            Sleep(50);
    }
    ASSERT_NE(box.hwnd, nullptr);
    EXPECT_EQ(box.text, kDiaryBusyMessage);
    EXPECT_EQ(nullptr, program.WaitForWindow("Tarnwell *** v0.03 WIDE-BETA ***", 0));
    repairing.reset();
    e2e::AnswerExpectedBox(program, kDiaryBusyMessage, "Error");
    ASSERT_TRUE(program.WaitForFrame());
    ASSERT_NO_FATAL_FAILURE(e2e::WriteEntry(program, "saved after the wait"));
    program.Command(IDM_EXIT);
    ASSERT_TRUE(program.WaitForExit());
    EXPECT_EQ(folder.Read("TARNWLI.DAT").size(), 2u * 28);
}

}  // namespace

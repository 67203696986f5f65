// A repair that would replace the index waits until the program has closed the
// diary: while TARNWL.EXE runs it is refused and changes nothing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "res/resource.h"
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

}  // namespace

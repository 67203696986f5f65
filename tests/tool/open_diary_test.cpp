// A repair that would replace the index is refused while a store (here the
// test's own, in another process than the tool) has the diary open.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/tool/tool_fixture.h"

using testing_support::ReopenDiary;
using testing_support::WriteFileBytes;

namespace {

TEST_F(ToolTest, RepairWriteIsRefusedWhileAStoreHasTheDiaryOpen)
{
    MakeDiary({"one", "two"});
    const std::string data = Data();
    WriteFileBytes("TARNWLI.DAT", Index().substr(0, 28));  // the second entry lost from it
    ReopenDiary();
    const ToolRun dryRun = Tool({"repair"});
    EXPECT_EQ(dryRun.status, 0) << dryRun.err;
    const ToolRun refused = Tool({"repair", "--write"});
    EXPECT_EQ(refused.status, 2);
    EXPECT_EQ(refused.out, "");
    EXPECT_NE(refused.err.find("Tarnwell has this diary open: close it first"), std::string::npos)
        << refused.err;
    EXPECT_EQ(Index().size(), 28u);
    EXPECT_FALSE(std::filesystem::exists("TARNWLE.BAK"));

    theDiary.CloseFiles();
    const ToolRun done = Tool({"repair", "--write"});
    EXPECT_EQ(done.status, 0) << done.err;
    EXPECT_EQ(Data(), data);
    EXPECT_EQ(Walk(), made);
}

}  // namespace

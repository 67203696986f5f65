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

namespace {

// Two machines that changed a synced diary apart: the service keeps one copy
// of a file under its name and the other beside it under a changed one.
TEST_F(ToolTest, CheckFindsASyncedFoldersConflictCopies)
{
    MakeDiary({"one"});
    WriteFileBytes("TARNWLE (Robin's conflicted copy 2026-12-24).DAT", Data());
    WriteFileBytes("tarnwli.sync-conflict-20261224-101500-ABCDEFG.dat", Index());
    WriteFileBytes("TARNWLE.BAK", Data());  // a repair's backup is no conflict copy
    const ToolRun check = Tool({"check"});
    EXPECT_EQ(check.status, 1) << check.out << check.err;
    EXPECT_NE(check.out.find("TARNWLE (Robin's conflicted copy 2026-12-24).DAT: a second copy of "
                             "TARNWLE.DAT beside it"),
              std::string::npos)
        << check.out;
    EXPECT_NE(check.out.find("tarnwli.sync-conflict-20261224-101500-ABCDEFG.dat: a second copy of "
                             "TARNWLI.DAT"),
              std::string::npos)
        << check.out;
    EXPECT_EQ(check.out.find("TARNWLE.BAK"), std::string::npos) << check.out;
}

}  // namespace

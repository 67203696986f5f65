// On the system's own files (so under Wine too): a settings save or an export
// whose flush to the disk or final replace fails leaves the old file byte for
// byte and no temporary file; when both succeed the new file takes its place.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "settings/settings_file.h"
#include "store/diary_store.h"
#include "store/system_seams.h"
#include "store/text_export.h"
#include "tests/support/diary_fixture.h"

using testing_support::DiaryTest;
using testing_support::ReadFileBytes;
using testing_support::WriteFileBytes;

namespace {

bool FailFlush(std::FILE*) { return false; }
bool FailReplace(const char*, const char*) { return false; }

class FailedReplaceTest : public DiaryTest {
protected:
    // The replaced calls outlive a test body, and a failed ASSERT leaves the body before its own
    // reset. Clearing them here, ahead of the base class, lets its cleanup and the tests after it
    // run on the real calls.
    void TearDown() override
    {
        SetDiskCalls({});
        DiaryTest::TearDown();
    }
};

TEST_F(FailedReplaceTest, SettingsKeepTheOldFileWhenTheFlushOrReplaceFails)
{
    WriteFileBytes("TARNWL.CFG", std::string(49, 'k'));
    std::strcpy(theSettings.userName, "Anna");
    // One call fails per turn. The null member leaves the other call working, so the second turn
    // gets through the flush and fails only at the replace.
    for (const bool failFlush : {true, false}) {
        DiskCalls failing{};
        failing.flushToDisk = failFlush ? FailFlush : nullptr;
        failing.replace = failFlush ? nullptr : FailReplace;
        SetDiskCalls(failing);
        messages.clear();
        EXPECT_NE(theDiary.SaveSettings(), 0);
        ASSERT_EQ(messages.size(), 1u);
        // The message tells the stages apart: a failed flush counts as a write error, a failed
        // replace as a failure to create the file. Clearing messages each turn makes the count of
        // one belong to this save.
        EXPECT_EQ(messages[0], failFlush ? "Cannot write configuration file"
                                         : "Cannot create configuration file");
        EXPECT_EQ(ReadFileBytes("TARNWL.CFG"), std::string(49, 'k'));
        EXPECT_TRUE(testing_support::TemporaryFilesHere().empty());
    }
    SetDiskCalls({});
    ASSERT_EQ(theDiary.SaveSettings(), 0);
    EXPECT_EQ(ReadFileBytes("TARNWL.CFG").substr(0, 5), std::string("Anna\0", 5));
    EXPECT_TRUE(testing_support::TemporaryFilesHere().empty());
}

TEST_F(FailedReplaceTest, ExportKeepsTheOldFileWhenTheFlushOrReplaceFails)
{
    ASSERT_EQ(AddEntry("Hi", 1), 0);
    WriteFileBytes("TARNWL.TXT", "the export before");
    for (const bool failFlush : {true, false}) {
        DiskCalls failing{};
        failing.flushToDisk = failFlush ? FailFlush : nullptr;
        failing.replace = failFlush ? nullptr : FailReplace;
        SetDiskCalls(failing);
        // An export reports the same split through its result: WriteFailed for the flush,
        // CannotCreate for the replace.
        EXPECT_EQ(ExportDiaryToText(),
                  failFlush ? ExportResult::WriteFailed : ExportResult::CannotCreate);
        EXPECT_EQ(ReadFileBytes("TARNWL.TXT"), "the export before");
        EXPECT_TRUE(testing_support::TemporaryFilesHere().empty());
    }
    SetDiskCalls({});
    ASSERT_EQ(ExportDiaryToText(), ExportResult::Written);
    // The old text was 17 bytes, so this size also shows that the new file took its place.
    EXPECT_EQ(std::filesystem::file_size("TARNWL.TXT"), 103u);
    EXPECT_TRUE(testing_support::TemporaryFilesHere().empty());
}

}  // namespace

// A diary whose files can be read but not written (a read-only file, folder or
// disk) opens for reading: its entries show and export; the start says it
// could not open them as ever, and a save fails without touching them.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "store/diary_store.h"
#include "store/system_seams.h"
#include "store/text_export.h"
#include "tests/support/diary_fixture.h"

using testing_support::DiaryTest;
using testing_support::ReadFileBytes;
using testing_support::ReopenDiary;

namespace {

// As the system answers for a diary file the user may not write.
std::FILE* OpenDiaryReadOnly(const char* name, const char* mode)
{
    const bool diaryFile =
        std::strcmp(name, "TARNWLE.DAT") == 0 || std::strcmp(name, "TARNWLI.DAT") == 0;
    if (diaryFile && mode[0] != 'r') {
        errno = EACCES;
        return nullptr;
    }
    return std::fopen(name, mode);
}

class ReadOnlyDiaryTest : public DiaryTest {
protected:
    void TearDown() override
    {
        SetDiskCalls({});
        DiaryTest::TearDown();
    }
};

TEST_F(ReadOnlyDiaryTest, EntriesAreReadAndExportedAndASaveFails)
{
    ASSERT_EQ(AddEntry("one", 1), 0);
    ASSERT_EQ(AddEntry("two", -2), 0);
    const std::string data = ReadFileBytes("TARNWLE.DAT");
    const std::string index = ReadFileBytes("TARNWLI.DAT");
    DiskCalls readOnly{};
    readOnly.open = OpenDiaryReadOnly;
    SetDiskCalls(readOnly);
    messages.clear();
    ReopenDiary();

    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[0], "Cannot open/create data file");
    EXPECT_EQ(messages[1], "Cannot open/create index file");
    ASSERT_EQ(theDiary.First(), 0);
    EXPECT_STREQ(entryText, "one");
    ASSERT_EQ(theDiary.Next(), 0);
    EXPECT_STREQ(entryText, "two");
    EXPECT_EQ(+theDiary.currentHeader.mood, -2);
    EXPECT_EQ(ExportDiaryToText(), ExportResult::Written);
    EXPECT_NE(ReadFileBytes("TARNWL.TXT").find("two"), std::string::npos);

    EXPECT_NE(AddEntry("refused", 0), 0);
    EXPECT_EQ(ReadFileBytes("TARNWLE.DAT"), data);
    EXPECT_EQ(ReadFileBytes("TARNWLI.DAT"), index);
}

}  // namespace

// Diary files that another program put in the place of the ones a store holds
// open (a sync service, a copy back from a backup): the next save goes into
// the files at the diary's names, where every reader looks.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "graph/mood_statistics.h"
#include "store/diary_store.h"
#include "store/system_seams.h"
#include "tests/support/diary_fixture.h"
#include "tests/support/raw_entries.h"

namespace fs = std::filesystem;
using testing_support::DiaryTest;
using testing_support::ReadFileBytes;
using testing_support::ReopenDiary;
using testing_support::WalkTexts;
using testing_support::WriteFileBytes;

namespace {

TEST_F(DiaryTest, AnOpenFileIsTheOneAtItsNameUntilAnotherTakesTheName)
{
    WriteFileBytes("a", "first");
    WriteFileBytes("b", "other");
    std::FILE* file = OpenDiskFile("a", "rb");
    ASSERT_NE(file, nullptr);
    EXPECT_TRUE(StillTheFileAt(file, "a"));
    EXPECT_FALSE(StillTheFileAt(file, "b"));
    EXPECT_FALSE(StillTheFileAt(file, "missing"));
    std::error_code error;
    fs::rename("b", "a", error);  // Windows keeps a name whose file is open
    if (!error) {
        EXPECT_FALSE(StillTheFileAt(file, "a"));
    }
    std::fclose(file);
}

// Each file alone and both: the index (a repair's, a sync's) and the data file.
TEST_F(DiaryTest, ASaveAfterTheFilesWereReplacedGoesIntoTheNewOnes)
{
    for (const std::vector<const char*>& names :
         {std::vector<const char*>{"TARNWLI.DAT"}, std::vector<const char*>{"TARNWLE.DAT"},
          std::vector<const char*>{"TARNWLE.DAT", "TARNWLI.DAT"}}) {
        SCOPED_TRACE(std::string(names.back()) + (names.size() == 2 ? " and the other" : ""));
        theDiary.CloseFiles();
        fs::remove("TARNWLE.DAT");
        fs::remove("TARNWLI.DAT");
        ReopenDiary();
        ASSERT_EQ(AddEntry("one", 0), 0);
        ASSERT_EQ(AddEntry("two", 1), 0);
        // Copies of the files as they are, put in the place of the open ones.
        std::error_code error;
        for (const char* name : names) {
            WriteFileBytes(std::string(name) + ".new", ReadFileBytes(name));
            fs::rename(std::string(name) + ".new", name, error);
            if (error)
                GTEST_SKIP() << "this system keeps the name of an open file: " << error.message();
        }
        ASSERT_EQ(AddEntry("three", 2), 0);
        ReopenDiary();
        EXPECT_EQ(WalkTexts(), (std::vector<std::string>{"one", "two", "three"}));
    }
}

// A newer diary renamed over the open one, as a sync service brings it: the
// held files stay until both names lead to files again, then the store reads
// the new ones from where its cursor stood, and the statistics count them.
TEST_F(DiaryTest, FilesRenamedOverTheOpenOnesAreTakenWithTheCursorWhereItStood)
{
    ASSERT_EQ(AddEntry("one", 0), 0);
    ASSERT_EQ(AddEntry("two", 1), 0);
    std::int32_t bars = 0;
    std::int32_t moods[kMaxBars + 1] = {};
    UpdateMoodStatistics(bars, moods);
    ASSERT_EQ(entryCount, 2);
    EXPECT_FALSE(theDiary.FilesReplaced());
    EXPECT_FALSE(theDiary.TakeReplacedFiles());

    // The other machine's diary: the first entry's mood changed there (so only
    // a walk of the new files gets the sum right), and an entry more.
    std::string data = ReadFileBytes(kDataFile);
    std::string index = ReadFileBytes(kIndexFile);
    data[offsetof(EntryHeader, mood)] = 2;
    EntryHeader header{};
    std::memcpy(header.magic, kEntryMagic, sizeof header.magic);
    header.date = MakeEntryDate(1, 1, 4, 2027);
    header.mood = -2;
    header.headerLength = kHeaderLength;
    header.textLength = 5;
    AppendRawEntry(data, index, header, "three");
    WriteFileBytes("data.new", data);
    WriteFileBytes("index.new", index);
    ASSERT_EQ(theDiary.First(), 0);
    ASSERT_EQ(theDiary.Next(), 0);  // the cursor on "two"
    std::error_code error;
    fs::rename("data.new", kDataFile, error);
    if (error)
        GTEST_SKIP() << "this system keeps the name of an open file: " << error.message();
    // Half-way (the index not yet there) the held files are kept.
    fs::rename(kIndexFile, "index.old");
    EXPECT_FALSE(theDiary.FilesReplaced());
    fs::rename("index.new", kIndexFile);
    EXPECT_TRUE(theDiary.FilesReplaced());
    const std::uint64_t before = theDiary.Opening();

    ASSERT_TRUE(theDiary.TakeReplacedFiles());
    EXPECT_NE(theDiary.Opening(), before);
    EXPECT_FALSE(theDiary.FilesReplaced());
    EXPECT_STREQ(entryText, "two");
    ASSERT_EQ(theDiary.Next(), 0);
    EXPECT_STREQ(entryText, "three");
    UpdateMoodStatistics(bars, moods);
    EXPECT_EQ(entryCount, 3);
    EXPECT_FLOAT_EQ(averageMood, (2.0f + 1.0f - 2.0f) / 3.0f);
    ASSERT_EQ(AddEntry("four", 0), 0);
    ReopenDiary();
    EXPECT_EQ(WalkTexts(), (std::vector<std::string>{"one", "two", "three", "four"}));
    fs::remove("index.old");
}

}  // namespace

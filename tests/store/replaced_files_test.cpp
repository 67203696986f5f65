// Diary files that another program put in the place of the ones a store holds
// open (a sync service, a copy back from a backup): the next save goes into
// the files at the diary's names, where every reader looks.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "store/diary_store.h"
#include "store/system_seams.h"
#include "tests/support/diary_fixture.h"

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

}  // namespace

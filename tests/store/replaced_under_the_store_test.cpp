// A sync service brings a newer diary by moving the old file away and
// renaming its new one into the name. While the store holds the diary open
// that must succeed on Windows too: the store opens its files sharing
// deletion, which the C runtime's fopen does not.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "store/diary_format.h"
#include "store/diary_store.h"
#include "tests/support/diary_fixture.h"

#ifdef _WIN32
#include <windows.h>
#endif

using testing_support::DiaryTest;
using testing_support::ReadFileBytes;
using testing_support::WriteFileBytes;

namespace {

bool Move(const char* from, const char* to)
{
#ifdef _WIN32
    return MoveFileExA(from, to, MOVEFILE_REPLACE_EXISTING) != 0;
#else
    return std::rename(from, to) == 0;
#endif
}

class ReplacedUnderTheStore : public DiaryTest {};

TEST_F(ReplacedUnderTheStore, TheOpenFilesCanBeMovedAwayAndNewOnesPutInTheirNames)
{
    ASSERT_EQ(AddEntry("saved before the service came", 1), 0);
    const std::string data = ReadFileBytes(kDataFile);
    const std::string index = ReadFileBytes(kIndexFile);
    // Both moved aside while the store holds them open. (Deleted instead, an open
    // file keeps its name on Windows until it is closed, so nothing could take it.)
    ASSERT_TRUE(Move(kDataFile, "TARNWLE.old")) << "the open data file could not be moved";
    ASSERT_TRUE(Move(kIndexFile, "TARNWLI.old")) << "the open index could not be moved";
    WriteFileBytes("new-data.tmp", data + "new");
    WriteFileBytes("new-index.tmp", index);
    EXPECT_TRUE(Move("new-data.tmp", kDataFile));
    EXPECT_TRUE(Move("new-index.tmp", kIndexFile));
    EXPECT_EQ(ReadFileBytes(kDataFile), data + "new");
    // The store still reads the files it opened.
    EXPECT_EQ(theDiary.First(), 0);
    theDiary.CloseFiles();
    std::filesystem::remove("TARNWLE.old");
    std::filesystem::remove("TARNWLI.old");
}

}  // namespace

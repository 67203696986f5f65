// A sync service brings a newer diary by moving the old file away and
// renaming its new one into the name. While the store holds the diary open
// that must succeed on Windows too: the store opens its files sharing
// deletion, which the C runtime's fopen does not.
#include <gtest/gtest.h>

#include <cerrno>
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

// Windows lets a file be renamed over one held open when every handle to it
// shares deletion, as the store's do. Wine 8 refuses any rename over a file
// that one of its processes holds open, whatever the sharing (error 5, seen
// with a bare CreateFileA sharing read, write and deletion; a rename with
// POSIX semantics is not known to it, error 87): there a service beside Wine,
// not one under it, brings the new files (tests/e2e/replaced_files_test.cpp).
unsigned long LastMoveError()
{
#ifdef _WIN32
    return GetLastError();
#else
    return static_cast<unsigned long>(errno);
#endif
}

bool UnderWineThatRefusesRenamesOverOpenFiles()
{
#ifdef _WIN32
    return GetProcAddress(GetModuleHandleA("ntdll.dll"), "wine_get_version") != nullptr;
#else
    return false;
#endif
}

TEST_F(ReplacedUnderTheStore, ARenameStraightOverTheOpenFilesSucceeds)
{
    ASSERT_EQ(AddEntry("saved before the service came", 1), 0);
    const std::string data = ReadFileBytes(kDataFile);
    WriteFileBytes("new-data.tmp", data + "new");
    WriteFileBytes("new-index.tmp", ReadFileBytes(kIndexFile));
    const bool dataMoved = Move("new-data.tmp", kDataFile);
    const unsigned long error = dataMoved ? 0 : LastMoveError();
    if (!dataMoved && UnderWineThatRefusesRenamesOverOpenFiles())
        GTEST_SKIP() << "Wine refuses a rename over a file it holds open whatever the sharing "
                        "(MoveFileExA: error "
                     << error << ")";
    EXPECT_TRUE(dataMoved) << "error " << error;
    EXPECT_TRUE(Move("new-index.tmp", kIndexFile));
    EXPECT_EQ(ReadFileBytes(kDataFile), data + "new");
    EXPECT_TRUE(theDiary.FilesReplaced());
}

}  // namespace

// The locks between copies of the program: a save waits for another's, gives
// up after its bound with nothing written, and the open lock keeps a
// replacing command out while any store has the diary open.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <thread>

#include "store/diary_lock.h"
#include "store/diary_store.h"
#include "tests/support/diary_fixture.h"
#include "tests/support/simulated_disk.h"

using testing_support::DiaryTest;
using testing_support::ReadFileBytes;

namespace {

class DiaryLockTest : public DiaryTest {
protected:
    // A handle of the data file of its own, as another process would hold.
    std::FILE* OtherHandle()
    {
        std::FILE* file = std::fopen("TARNWLE.DAT", "r+b");
        EXPECT_NE(file, nullptr);
        return file;
    }
};

TEST_F(DiaryLockTest, ASaveWaitsForAnotherSaveThenLands)
{
    ASSERT_EQ(AddEntry("before", 1), 0);
    std::FILE* other = OtherHandle();
    ASSERT_NE(other, nullptr);
    std::thread holder;
    {
        auto held = std::make_unique<SaveLock>(other);
        ASSERT_TRUE(held->Held());
        // Another handle cannot have it meanwhile, however briefly it waits.
        EXPECT_FALSE(SaveLock(theDiary.dataFile, std::chrono::milliseconds(30)).Held());
        holder = std::thread([&held] {
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
            held.reset();
        });
        const auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(AddEntry("after", 2), 0);
        EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(150));
        holder.join();
    }
    std::fclose(other);
    ASSERT_EQ(theDiary.First(), 0);
    EXPECT_STREQ(entryText, "before");
    ASSERT_EQ(theDiary.Next(), 0);
    EXPECT_STREQ(entryText, "after");
}

#if defined(__GLIBC__)
TEST_F(DiaryLockTest, ASaveWithoutTheLockWritesNothing)
{
    testing_support::SimulatedDisk disk;
    testing_support::ReopenDiary();
    ASSERT_EQ(AddEntry("kept", 1), 0);
    const std::string data = disk.Contents("TARNWLE.DAT");
    const std::string index = disk.Contents("TARNWLI.DAT");
    disk.FailAt(testing_support::DiskCall::Lock, 1);
    EXPECT_NE(AddEntry("refused", 2), 0);
    EXPECT_EQ(disk.Contents("TARNWLE.DAT"), data);
    EXPECT_EQ(disk.Contents("TARNWLI.DAT"), index);
    testing_support::ReopenDiary();
}
#endif

TEST_F(DiaryLockTest, ReplacingIsRefusedWhileAStoreHasTheDiaryOpen)
{
    EXPECT_TRUE(DiaryReplacement("TARNWLE.DAT").InUse());
    theDiary.CloseFiles();
    std::FILE* saver = OtherHandle();
    ASSERT_NE(saver, nullptr);
    {
        const DiaryReplacement replacing("TARNWLE.DAT");
        EXPECT_FALSE(replacing.InUse());
        // Meanwhile a save elsewhere gets no lock and fails after its wait.
        EXPECT_FALSE(SaveLock(saver, std::chrono::milliseconds(30)).Held());
    }
    EXPECT_TRUE(SaveLock(saver, std::chrono::milliseconds(30)).Held());
    std::fclose(saver);
}

}  // namespace

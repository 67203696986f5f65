// Damaged diaries of 2 GiB and more (sparse files: they take no disk room):
// positions past the 32-bit range are computed and sought in 64 bits.
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "store/diary_store.h"
#include "tests/support/diary_fixture.h"

using testing_support::DiaryTest;
using testing_support::ReadFileBytes;
using testing_support::WriteFileBytes;

namespace {

constexpr std::uintmax_t kTwoGiB = std::uintmax_t{1} << 31;

class LargeDamagedFilesTest : public DiaryTest {
protected:
    // Closes the store, lets `change` alter the files, and opens it again.
    template <class Change>
    void Damage(Change change)
    {
        theDiary.CloseFiles();
        change();
        theDiary.Reopen();
    }
};

TEST_F(LargeDamagedFilesTest, AnIndexOf2GiBIsWalkedToItsEnd)
{
    ASSERT_EQ(0, AddEntry("the real one", 1));
    // Records of zeros up to just past 2 GiB (each points at offset 0 with nothing to read
    // there), the last whole one a 32-bit size can hold a copy of the real one: zeros at the
    // end would be a torn tail.
    Damage([] {
        const std::string real = ReadFileBytes("TARNWLI.DAT");
        std::filesystem::resize_file("TARNWLI.DAT", kTwoGiB + 10);
        std::fstream index("TARNWLI.DAT", std::ios::binary | std::ios::in | std::ios::out);
        index.seekp(INT32_MAX - INT32_MAX % kIndexRecordLength - kIndexRecordLength);
        index.write(real.data(), kIndexRecordLength);
    });

    ASSERT_EQ(0, theDiary.First());
    // The whole records that a 32-bit size can hold.
    EXPECT_EQ(INT32_MAX - INT32_MAX % kIndexRecordLength, indexSize);
    // Three records before the last one.
    cursorPos = (INT32_MAX / kIndexRecordLength - 3) * kIndexRecordLength;
    int steps = 0;
    while (theDiary.Next() == 0)
        ++steps;
    EXPECT_EQ(2, steps);
    EXPECT_EQ(static_cast<long long>(cursorPos) + kIndexRecordLength, indexSize);
    EXPECT_STREQ("the real one", entryText);
    EXPECT_EQ(0, theDiary.Previous());
    EXPECT_STREQ("", entryText) << "a record of zeros: no header, no text";
    EXPECT_FALSE(theDiary.readFailed);
}

TEST_F(LargeDamagedFilesTest, AnOffsetNearTheLimitIsReadPast2GiB)
{
    ASSERT_EQ(0, AddEntry("one", 1));
    ASSERT_EQ(0, AddEntry("two", 2));
    Damage([] {
        std::string index = ReadFileBytes("TARNWLI.DAT");
        const std::int32_t offset = INT32_MAX - 20;
        const std::int32_t headerLength = 20;  // not 47: the header and the text are read apart
        std::memcpy(&index[28 + 16], &headerLength, 4);
        std::memcpy(&index[28 + 24], &offset, 4);
        WriteFileBytes("TARNWLI.DAT", index);
        std::filesystem::resize_file("TARNWLE.DAT", kTwoGiB + 8192);
    });

    ASSERT_EQ(0, theDiary.First());
    EXPECT_STREQ("one", entryText);
    ASSERT_EQ(0, theDiary.Next());
    // Zeros all through: a header that says unscrambled, a text of zero bytes.
    EXPECT_EQ(3, theDiary.loadedTextBytes);
    EXPECT_STREQ("", entryText);
    EXPECT_EQ(0, +theDiary.currentHeader.mood);
    EXPECT_FALSE(theDiary.readFailed) << "the bytes past 2 GiB were there to read";
}

}  // namespace

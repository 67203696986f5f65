/*
 * Checks the store against the exact bytes of its two files and the shared state each call leaves.
 * Entries go in through AddEntry; First, Next and Previous then load them one at a time into
 * entryText and theDiary.currentHeader, returning 0, or 1 when there is no entry to move to. An
 * append changes neither the cursor nor the measured index size, so a test calls First again
 * before walking to a new entry. Tests of what lasts on disk reopen the store in between.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "store/byte_operations.h"
#include "store/diary_store.h"
#include "tests/support/diary_fixture.h"

using testing_support::DiaryTest;
using testing_support::ReadFileBytes;
using testing_support::ReopenDiary;
using testing_support::UtcTime;
using testing_support::WriteFileBytes;

namespace {

// Takes ints because a constant such as 0xFE does not fit a signed char inside braces. Zero bytes
// are kept, where a string built from a plain literal would end at the first one.
std::string Bytes(std::initializer_list<int> values)
{
    std::string bytes;
    for (int value : values)
        bytes.push_back(static_cast<char>(value));
    return bytes;
}

std::string Scrambled(std::string text)
{
    ScrambleBytes(text.data(), text.size());
    return text;
}

// Readable only after a load: an append leaves entryText scrambled.
std::string LoadedText() { return std::string(entryText); }

class StoreTest : public DiaryTest {};

TEST_F(StoreTest, NewFilesAreAnEmptyDiary)
{
    EXPECT_TRUE(std::filesystem::exists("TARNWLE.DAT"));
    EXPECT_TRUE(std::filesystem::exists("TARNWLI.DAT"));
    EXPECT_EQ(std::filesystem::file_size("TARNWLE.DAT"), 0u);
    EXPECT_EQ(theDiary.First(), 1);
    EXPECT_EQ(indexSize, 0);
    EXPECT_EQ(graphDirty, 1);
    EXPECT_TRUE(messages.empty());
}

TEST_F(StoreTest, FirstEntryIsWrittenByteForByte)
{
    ASSERT_EQ(AddEntry("Hi", 1), 0);

    // The 47 header bytes: weekday, month, day and year as zero-ended texts from offset 3, the
    // scrambled flag at 19, the time 14:03:05 from 23, the mood at 35, the header length 47 (0x2F)
    // at 39 and the text length 2 at 43. Numbers take four bytes, lowest first.
    const std::string header =
        Bytes({0x54, 0x57, 0x1A, 0x46, 0x72, 0x69, 0x00, 0x4A, 0x61, 0x6E, 0x00, 0x30,
               0x32, 0x00, 0x31, 0x39, 0x39, 0x38, 0x00, 0x01, 0,    0,    0,    0x0E,
               0,    0,    0,    0x03, 0,    0,    0,    0x05, 0,    0,    0,    0x01,
               0,    0,    0,    0x2F, 0,    0,    0,    0x02, 0,    0,    0});
    EXPECT_EQ(ReadFileBytes("TARNWLE.DAT"), header + Scrambled("Hi"));
    // An index record is 28 bytes: the same 16 bytes of date texts, the header length at 16, the
    // text length at 20 and the entry's offset in the data file at 24.
    EXPECT_EQ(
        ReadFileBytes("TARNWLI.DAT"),
        Bytes({0x46, 0x72, 0x69, 0x00, 0x4A, 0x61, 0x6E, 0x00, 0x30, 0x32, 0x00, 0x31, 0x39, 0x39,
               0x38, 0x00, 0x2F, 0,    0,    0,    0x02, 0,    0,    0,    0,    0,    0,    0}));

    ASSERT_EQ(AddEntry("", -2), 0);
    const std::string data = ReadFileBytes("TARNWLE.DAT");
    // The first entry takes 47 + 2 = 49 bytes and an empty text adds only a header, so the second
    // entry starts at 49, the offset its index record must hold.
    ASSERT_EQ(data.size(), 49u + 47u);
    EXPECT_EQ(data.substr(49 + 35, 4), Bytes({0xFE, 0xFF, 0xFF, 0xFF}));  // mood -2
    EXPECT_EQ(data.substr(49 + 43, 4), Bytes({0, 0, 0, 0}));              // empty text
    const std::string index = ReadFileBytes("TARNWLI.DAT");
    ASSERT_EQ(index.size(), 56u);
    EXPECT_EQ(index.substr(28 + 24, 4), Bytes({49, 0, 0, 0}));
}

TEST_F(StoreTest, AppendLeavesScrambledTextAndTheCursorAlone)
{
    ASSERT_EQ(AddEntry("first", 0), 0);
    ASSERT_EQ(theDiary.First(), 0);
    graphDirty = 0;
    ASSERT_EQ(AddEntry("second", 2), 0);

    // The append works in the same buffer and header that the cursor loads into, so these now
    // describe the new entry while cursorPos still stands on the first.
    EXPECT_EQ(std::string(entryText, 6), Scrambled("second"));
    EXPECT_EQ(+theDiary.currentHeader.scrambled, 1);
    EXPECT_EQ(+theDiary.currentRecord.offset, 47 + 5);
    EXPECT_EQ(cursorPos, 0);
    EXPECT_EQ(indexSize, 28);
    EXPECT_EQ(graphDirty, 1);

    // Reached only after a new First measures the index again.
    EXPECT_EQ(theDiary.Next(), 1);
    ASSERT_EQ(theDiary.First(), 0);
    EXPECT_EQ(theDiary.Next(), 0);
    EXPECT_EQ(LoadedText(), "second");
    EXPECT_EQ(+theDiary.currentHeader.scrambled, 0);
}

TEST_F(StoreTest, CursorReachesBothEndsAndKeepsTheEntryThere)
{
    ASSERT_EQ(AddEntry("only", 1), 0);
    ASSERT_EQ(theDiary.First(), 0);
    EXPECT_EQ(LoadedText(), "only");
    EXPECT_EQ(theDiary.Next(), 1);
    EXPECT_EQ(theDiary.Previous(), 1);
    EXPECT_EQ(LoadedText(), "only");

    ASSERT_EQ(AddEntry("two", 2), 0);
    ASSERT_EQ(AddEntry("three", -1), 0);
    ASSERT_EQ(theDiary.First(), 0);
    EXPECT_EQ(theDiary.Next(), 0);
    EXPECT_EQ(LoadedText(), "two");
    EXPECT_EQ(theDiary.Next(), 0);
    EXPECT_EQ(LoadedText(), "three");
    EXPECT_EQ(+theDiary.currentHeader.mood, -1);
    EXPECT_EQ(theDiary.AtLast(), 1);
    EXPECT_EQ(theDiary.Next(), 1);
    EXPECT_EQ(LoadedText(), "three");
    // The third record starts at 2 * 28. The refused Next must not move past it, or Previous would
    // not land on "two".
    EXPECT_EQ(cursorPos, 56);
    EXPECT_EQ(theDiary.Previous(), 0);
    EXPECT_EQ(LoadedText(), "two");
}

TEST_F(StoreTest, ADiaryWrittenInOneRunReadsBackInTheNext)
{
    ASSERT_EQ(AddEntry("Line one\r\nLine two", 2, UtcTime(1999, 3, 14, 9, 5, 7)), 0);
    ASSERT_EQ(AddEntry(std::string(4079, 'x'), -2), 0);
    ReopenDiary();

    ASSERT_EQ(theDiary.First(), 0);
    EXPECT_EQ(LoadedText(), "Line one\r\nLine two");
    EXPECT_STREQ(theDiary.currentHeader.date.weekday, "Sun");
    EXPECT_EQ(+theDiary.currentHeader.hour, 9);
    ASSERT_EQ(theDiary.Next(), 0);
    EXPECT_EQ(LoadedText(), std::string(4079, 'x'));
    EXPECT_EQ(+theDiary.currentHeader.mood, -2);
}

TEST_F(StoreTest, KeyCharacterIsStoredAsZeroAndReadsBack)
{
    // The key character scrambles to 0, here at 47 + 1 = 48 in the file. A reader that took a
    // stored zero for the end of the text would return only "a".
    const std::string text = std::string("a") + static_cast<char>(scrambleKey) + "b";
    ASSERT_EQ(AddEntry(text, 0), 0);
    EXPECT_EQ(ReadFileBytes("TARNWLE.DAT").substr(47), Scrambled(text));
    EXPECT_EQ(ReadFileBytes("TARNWLE.DAT")[48], '\0');
    ASSERT_EQ(theDiary.First(), 0);
    EXPECT_EQ(LoadedText(), text);
    EXPECT_EQ(+theDiary.currentHeader.textLength, 3);
}

TEST_F(StoreTest, PlainTextHeaderIsReadWithoutUnscrambling)
{
    ASSERT_EQ(AddEntry("plain", 0), 0);
    std::string data = ReadFileBytes("TARNWLE.DAT");
    // Clears the scrambled flag at 19 and puts readable text at 47. It is five bytes like the old
    // one, so the lengths in header and index still hold.
    data.replace(19, 4, Bytes({0, 0, 0, 0}));
    data.replace(47, 5, "plain");
    ReopenDiary();  // close before rewriting the file under the store
    WriteFileBytes("TARNWLE.DAT", data);
    ReopenDiary();
    ASSERT_EQ(theDiary.First(), 0);
    EXPECT_EQ(LoadedText(), "plain");
}

TEST_F(StoreTest, StampNowFillsTheDateTextsAndLines)
{
    now = UtcTime(1999, 3, 14, 9, 5, 7);
    // Set beforehand to show that stamping leaves the mood alone.
    theDiary.currentHeader.mood = 2;
    theDiary.StampNow();
    const EntryDate& date = theDiary.currentHeader.date;
    EXPECT_STREQ(date.weekday, "Sun");
    EXPECT_STREQ(date.month, "Mar");
    EXPECT_STREQ(date.day, "14");
    EXPECT_STREQ(date.year, "1999");
    EXPECT_EQ(+theDiary.currentHeader.hour, 9);
    EXPECT_EQ(+theDiary.currentHeader.minute, 5);
    EXPECT_EQ(+theDiary.currentHeader.second, 7);
    EXPECT_STREQ(dateLine, "Sun, Mar 14, 1999");
    EXPECT_STREQ(timeLine, "09:05:07");
    EXPECT_EQ(+theDiary.currentHeader.mood, 2);
}

#ifdef _WIN32
// Only the Windows C runtime keeps the time zone it read until told to read it
// again; glibc's localtime reads TZ itself, so natively this could never fail.
TEST_F(StoreTest, StampNowReadsTheTimeZoneAfreshInTheWindowsRuntime)
{
    // EST5 is five hours behind UTC, so 19:03:05 must show as 14:03:05.
    now = UtcTime(1998, 1, 2, 19, 3, 5);
    testing_support::SetTimeZone("EST5");
    theDiary.StampNow();
    EXPECT_STREQ(timeLine, "14:03:05");
    testing_support::SetTimeZone("UTC0");
    theDiary.StampNow();
    EXPECT_STREQ(timeLine, "19:03:05");

    now = UtcTime(1998, 1, 3, 2, 0, 0);  // still Friday the 2nd five hours west
    testing_support::SetTimeZone("EST5");
    theDiary.StampNow();
    EXPECT_STREQ(dateLine, "Fri, Jan 02, 1998");
    testing_support::SetTimeZone("UTC0");
}
#endif

TEST_F(StoreTest, TwoEntriesInOneSecondKeepIndexOrder)
{
    ASSERT_EQ(AddEntry("a", 1), 0);
    ASSERT_EQ(AddEntry("b", 2), 0);
    ASSERT_EQ(theDiary.First(), 0);
    // Copied out because Next overwrites currentHeader.
    const std::string firstTime = std::to_string(theDiary.currentHeader.second);
    EXPECT_EQ(LoadedText(), "a");
    ASSERT_EQ(theDiary.Next(), 0);
    EXPECT_EQ(LoadedText(), "b");
    EXPECT_EQ(std::to_string(theDiary.currentHeader.second), firstTime);
}

}  // namespace

// The text search and the cursor walk over a diary larger than one read-ahead block.
#include <gtest/gtest.h>

#include <string>

#include "store/diary_format.h"
#include "store/entry_search.h"
#include "tests/support/diary_fixture.h"

namespace {

using testing_support::DiaryTest;

class EntrySearchTest : public DiaryTest {};

TEST_F(EntrySearchTest, FindsLikeStrstrFromTheNeighbourInBothDirections)
{
    for (const char* text : {"one apple", "two pears", "three apples", "four", "five apples"})
        ASSERT_EQ(0, AddEntry(text, 0));
    ASSERT_EQ(0, theDiary.First());
    ASSERT_EQ(0, SearchEntries("apple", SearchDirection::Forward));
    EXPECT_STREQ("three apples", entryText) << "the starting entry is never tested";
    ASSERT_EQ(0, SearchEntries("apple", SearchDirection::Forward));
    EXPECT_STREQ("five apples", entryText);
    EXPECT_EQ(1, SearchEntries("apple", SearchDirection::Forward));
    EXPECT_EQ(1, theDiary.AtLast()) << "a failed search leaves the cursor at the end";
    ASSERT_EQ(0, SearchEntries("pear", SearchDirection::Backward));
    EXPECT_STREQ("two pears", entryText);
    EXPECT_EQ(1, SearchEntries("Apple", SearchDirection::Backward)) << "letter case counts";
    EXPECT_EQ(0, cursorPos);
}

TEST_F(EntrySearchTest, AMatchAfterAZeroByteInADamagedTextDoesNotCount)
{
    ASSERT_EQ(0, AddEntry("plain", 0));
    ASSERT_EQ(0, AddEntry(std::string("hidden\0needle", 13), 0));
    ASSERT_EQ(0, AddEntry("a needle", 0));
    ASSERT_EQ(0, theDiary.First());
    ASSERT_EQ(0, SearchEntries("needle", SearchDirection::Forward));
    EXPECT_STREQ("a needle", entryText);
    ASSERT_EQ(0, theDiary.First());
    ASSERT_EQ(0, SearchEntries("hidden", SearchDirection::Forward));
}

// The search looks across the read-ahead block's bytes at once: a place that
// runs from one entry's text into the next entry's header is in neither text.
TEST_F(EntrySearchTest, APlaceAcrossTwoStoredEntriesIsNoMatch)
{
    // Scrambled, this needle is the last letter of a text and the next header's first byte.
    const std::string needle{'c', static_cast<char>('T' ^ scrambleKey)};
    ASSERT_EQ(0, AddEntry("start", 0));
    ASSERT_EQ(0, AddEntry("abc", 0));
    ASSERT_EQ(0, AddEntry("def", 0));
    for (int i = 0; i < 2000; ++i)  // past the first block of the data file
        ASSERT_EQ(0, AddEntry(std::string(300, static_cast<char>('a' + i % 26)) + "c", 0));
    ASSERT_EQ(0, AddEntry("found: " + needle, 0));
    ASSERT_EQ(0, theDiary.First());
    ASSERT_EQ(0, SearchEntries(needle.c_str(), SearchDirection::Forward));
    EXPECT_EQ("found: " + needle, entryText);
    EXPECT_EQ(2003 * 28, cursorPos);
    ASSERT_EQ(0, SearchEntries("def", SearchDirection::Backward));
    ASSERT_EQ(0, SearchEntries("start", SearchDirection::Backward));
    ASSERT_EQ(0, SearchEntries("def", SearchDirection::Forward)) << "found again going forward";
    EXPECT_EQ(2 * 28, cursorPos);
}

TEST_F(EntrySearchTest, WalksAndAppendsAcrossReadAheadBlocksStayExact)
{
    constexpr int kEntries = 5000;  // more than two read-ahead blocks of the index
    for (int i = 0; i < kEntries; ++i)
        ASSERT_EQ(0, AddEntry("entry " + std::to_string(i), i % 5 - 2));
    ASSERT_EQ(0, theDiary.First());
    for (int i = 1; i < kEntries; ++i) {
        ASSERT_EQ(0, theDiary.Next());
        ASSERT_EQ("entry " + std::to_string(i), entryText);
    }
    for (int i = kEntries - 2; i >= 0; --i) {
        ASSERT_EQ(0, theDiary.Previous());
        ASSERT_EQ("entry " + std::to_string(i), entryText);
    }
    // Half-way through, an append must not leave a stale block behind.
    for (int i = 0; i < 3000; ++i)
        theDiary.Next();
    ASSERT_EQ(0, AddEntry("the newest", 2));
    ASSERT_EQ(0, theDiary.First());
    while (theDiary.Next() == 0) {
    }
    EXPECT_STREQ("the newest", entryText);
    EXPECT_EQ(1, SearchEntries("entry 4999", SearchDirection::Forward));
    ASSERT_EQ(0, SearchEntries("entry 4999", SearchDirection::Backward));
    EXPECT_EQ((kEntries - 1) * 28, cursorPos);
}

}  // namespace

/*
 * Builds small diaries through AddEntry and checks what UpdateMoodStatistics makes of them: the
 * average, the date range, the entry count and the moods for the bars. The update leaves some
 * results in globals shared with the store and the others in the barCount and barMoods the caller
 * passes, so the tests read both. FormatAverageText takes no arguments and words the average the
 * update left, so it is called after the update. The graphDirty flag decides whether an update
 * recounts.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "graph/mood_statistics.h"
#include "store/diary_store.h"
#include "tests/support/diary_fixture.h"

using testing_support::DiaryTest;
using testing_support::UtcTime;

namespace {

class MoodStatisticsTest : public DiaryTest {
protected:
    // Entry texts are numbered from 1, and the clean-update test relies on "entry 1" being the
    // first. A failed ASSERT_EQ leaves only this helper, so the calling test still goes on.
    void AddMoods(const std::vector<Mood>& moods)
    {
        for (std::size_t i = 0; i < moods.size(); ++i)
            ASSERT_EQ(AddEntry("entry " + std::to_string(i + 1), moods[i]), 0);
    }
    std::int32_t barCount = 0;
    // Moods are read from slot 1 on, hence the one extra element; slot 0 is not checked.
    std::int32_t barMoods[kMaxBars + 1] = {};
};

TEST_F(MoodStatisticsTest, EmptyDiaryLeavesTheKeptValues)
{
    // What an earlier recomputation left, as when the diary files were emptied since.
    entryCount = 7;
    // Not zero, so that the reset to 0.0 checked below shows.
    averageMood = 1.5f;
    std::snprintf(dateRangeText, sizeof dateRangeText, "%s",
                  "From Mon Jan 04 1999 to Tue Feb 09 1999.");
    barCount = 3;
    barMoods[1] = -2;
    barMoods[2] = 1;
    barMoods[3] = 2;
    std::snprintf(entryText, sizeof entryText, "%s", "still loaded");
    graphDirty = 1;

    // With no entries the update answers 1, zeroes the average and clears the flag; the count,
    // date text, bars and loaded text stay as they were.
    EXPECT_EQ(UpdateMoodStatistics(barCount, barMoods), 1);
    EXPECT_EQ(graphDirty, 0);
    EXPECT_EQ(averageMood, 0.0f);
    EXPECT_EQ(entryCount, 7);
    EXPECT_STREQ(dateRangeText, "From Mon Jan 04 1999 to Tue Feb 09 1999.");
    EXPECT_EQ(barCount, 3);
    EXPECT_EQ(barMoods[1], -2);
    EXPECT_EQ(barMoods[2], 1);
    EXPECT_EQ(barMoods[3], 2);
    EXPECT_STREQ(entryText, "still loaded");
    FormatAverageText();
    EXPECT_STREQ(averageText, "Average mood is 0.0000 (Neutral).");
}

TEST_F(MoodStatisticsTest, OneEntry)
{
    ASSERT_EQ(AddEntry("happy", 2, UtcTime(1999, 1, 4, 12, 0, 0)), 0);
    EXPECT_EQ(UpdateMoodStatistics(barCount, barMoods), 0);
    EXPECT_EQ(entryCount, 1);
    EXPECT_EQ(averageMood, 2.0f);
    // A single entry is both ends of the range, so its date appears twice.
    EXPECT_STREQ(dateRangeText, "From Mon Jan 04 1999 to Mon Jan 04 1999.");
    EXPECT_EQ(barCount, 1);
    EXPECT_EQ(barMoods[1], 2);
    EXPECT_EQ(graphDirty, 0);
    FormatAverageText();
    EXPECT_STREQ(averageText, "Average mood is 2.0000 (Happy).");
}

TEST_F(MoodStatisticsTest, DateRangeRunsFromFirstToLast)
{
    ASSERT_EQ(AddEntry("a", 0, UtcTime(1999, 1, 4, 8, 0, 0)), 0);
    ASSERT_EQ(AddEntry("b", 0, UtcTime(1999, 1, 20, 8, 0, 0)), 0);
    ASSERT_EQ(AddEntry("c", 0, UtcTime(1999, 2, 9, 8, 0, 0)), 0);
    UpdateMoodStatistics(barCount, barMoods);
    EXPECT_STREQ(dateRangeText, "From Mon Jan 04 1999 to Tue Feb 09 1999.");
}

struct AverageCase {
    std::vector<Mood> moods;
    float average;
    const char* text;
};

// GoogleTest finds this by argument-dependent lookup and prints a failing case by its expected
// text.
void PrintTo(const AverageCase& c, std::ostream* out) { *out << c.text; }

class AverageTextTest : public MoodStatisticsTest,
                        public ::testing::WithParamInterface<AverageCase> {};

TEST_P(AverageTextTest, WordFollowsTheUnevenBoundaries)
{
    AddMoods(GetParam().moods);
    UpdateMoodStatistics(barCount, barMoods);
    // Exactly: the sum is kept in single precision, and one ulp is the difference.
    EXPECT_EQ(averageMood, GetParam().average);
    FormatAverageText();
    EXPECT_STREQ(averageText, GetParam().text);
}

// The words are not symmetric about zero: an average of exactly -1 is already Depressed while
// exactly 1 is still Good, and one third either way already leaves Neutral.
INSTANTIATE_TEST_SUITE_P(
    Averages, AverageTextTest,
    ::testing::Values(AverageCase{{-1, -1}, -1.0f, "Average mood is -1.0000 (Depressed)."},
                      AverageCase{{1, 1}, 1.0f, "Average mood is 1.0000 (Good)."},
                      AverageCase{{1, -1}, 0.0f, "Average mood is 0.0000 (Neutral)."},
                      AverageCase{{2, -2, -1}, -1.0f / 3, "Average mood is -0.3333 (Bad)."},
                      AverageCase{{2, 2, 1}, 5.0f / 3, "Average mood is 1.6667 (Happy)."},
                      AverageCase{{-2, -2, -1}, -5.0f / 3, "Average mood is -1.6667 (Depressed)."},
                      AverageCase{{0, 0, 1}, 1.0f / 3, "Average mood is 0.3333 (Good)."},
                      // 2^24 + 1 rounds back to 2^24 in single precision: a wider
                      // sum would give 5592406.
                      AverageCase{
                          {16777216, 1, 1}, 5592405.5f, "Average mood is 5592405.5000 (Happy)."}));

TEST_F(MoodStatisticsTest, BarsHoldTheLastThirtyMoodsInDiaryOrder)
{
    // 30 fills the bars exactly, 31 drops only the first entry, and 45 drops fifteen.
    for (int total : {30, 31, 45}) {
        SCOPED_TRACE(total);
        std::vector<Mood> moods;
        // Neighbouring moods differ (-1, 0, 1, 2, -2 and again), so bars shifted by one entry
        // would fail.
        for (int i = 1; i <= total; ++i)
            moods.push_back(i % 5 - 2);
        // Each total needs an empty diary; the files are closed first because Windows may refuse
        // to delete open ones.
        theDiary.CloseFiles();
        std::filesystem::remove("TARNWLE.DAT");
        std::filesystem::remove("TARNWLI.DAT");
        theDiary.Reopen();
        AddMoods(moods);

        UpdateMoodStatistics(barCount, barMoods);
        EXPECT_EQ(entryCount, total);
        ASSERT_EQ(barCount, 30);
        // For 45 entries slot 1 must hold moods[15], the sixteenth entry, and slot 30 moods[44],
        // the last.
        for (int slot = 1; slot <= 30; ++slot)
            EXPECT_EQ(barMoods[slot], moods[total - 30 + slot - 1]) << "slot " << slot;
    }
}

TEST_F(MoodStatisticsTest, CleanUpdateChangesNothingAndLeavesTheFirstEntryLoaded)
{
    AddMoods({1, -2, 2});
    UpdateMoodStatistics(barCount, barMoods);
    EXPECT_EQ(cursorPos, 0);
    EXPECT_STREQ(entryText, "entry 1");
    // The unary plus yields a temporary, so the macro binds its reference to that and not to the
    // header's member.
    EXPECT_EQ(+theDiary.currentHeader.mood, 1);

    // Marker values a recount would overwrite. They survive because the first update cleared
    // graphDirty, yet the cursor moved by Next still returns to the first entry.
    barMoods[2] = 99;
    entryCount = 77;
    theDiary.Next();
    EXPECT_EQ(UpdateMoodStatistics(barCount, barMoods), 0);
    EXPECT_EQ(barMoods[2], 99);
    EXPECT_EQ(entryCount, 77);
    EXPECT_EQ(cursorPos, 0);
    EXPECT_STREQ(entryText, "entry 1");
}

TEST_F(MoodStatisticsTest, AnAppendIsCountedAsTheLastBar)
{
    AddMoods({1, 1});
    UpdateMoodStatistics(barCount, barMoods);
    ASSERT_EQ(AddEntry("new", -2), 0);
    // Adding an entry sets the flag again; without that the next update would keep the old count
    // of 2.
    EXPECT_EQ(graphDirty, 1);
    UpdateMoodStatistics(barCount, barMoods);
    EXPECT_EQ(entryCount, 3);
    EXPECT_EQ(barCount, 3);
    EXPECT_EQ(barMoods[3], -2);
}

TEST_F(MoodStatisticsTest, MoodsFarOutsideTheScaleAreAveragedWithoutOverflow)
{
    // The first two moods add up to 4000000000, beyond the 2147483647 a 32-bit signed sum can
    // hold.
    AddMoods({2000000000, 2000000000, -2000000000});
    UpdateMoodStatistics(barCount, barMoods);
    EXPECT_EQ(entryCount, 3);
    EXPECT_EQ(barMoods[1], 2000000000);
    FormatAverageText();
    // Only the leading digits are compared: a float near 666666666 is accurate to steps of 64, so
    // the last digits are rounded. The search from position 0 makes this a test of how the text
    // begins.
    EXPECT_EQ(std::string(averageText).rfind("Average mood is 666666", 0), 0u) << averageText;
}

}  // namespace

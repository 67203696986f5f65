// Entry count, average mood, date range and the last 30 moods, walked from the
// store; a recomputation walks only what was added since the one before.
#pragma once

#include <cstdint>

#include "store/diary_format.h"

constexpr int kMaxBars = 30;

extern std::int32_t entryCount;
extern float averageMood;
extern char dateRangeText[41];  // at most 40 characters
extern char averageText[64];    // 36 characters while moods stay in -2..+2

// The dates of the bars the last recomputation found, slots 1..barCount as in
// barMoods: what a screen reader reads out for each bar.
extern EntryDate barDates[kMaxBars + 1];

// Fills barCount and slots 1..barCount of barMoods (31 slots, 0 unused);
// answers the last First's result: 0 with entries, 1 for an empty diary.
int UpdateMoodStatistics(std::int32_t& barCount, std::int32_t barMoods[kMaxBars + 1]);

// The same, walked from the first entry whatever was counted before: for a
// reader that keeps no statistics between calls, as the tool.
int RecomputeMoodStatistics(std::int32_t& barCount, std::int32_t barMoods[kMaxBars + 1]);

// How many entries past the first the last recomputation loaded to count them:
// while the diary only grows, those added since the one before.
std::int32_t EntriesWalkedByLastRecomputation();

// The next recomputation walks every entry again.
void ForgetCountedEntries();

void FormatAverageText();

// The program's words for its figures, written as into dateRangeText ("From
// Mon Jan 04 1999 to Tue Feb 05 2000.", cut to its room) and averageText.
void WriteDateRange(const EntryDate& first, const EntryDate& last, char (&into)[41]);
void WriteAverageText(float average, char (&into)[64]);

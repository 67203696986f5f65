#include "graph/mood_statistics.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "store/diary_store.h"
#include "store/mood.h"

std::int32_t entryCount;
float averageMood;
char dateRangeText[41];
char averageText[64];

namespace {

void AppendDate(std::size_t at, const char* format)
{
    const EntryDate& date = theDiary.currentHeader.date;
    std::snprintf(dateRangeText + at, sizeof dateRangeText - at, format, date.weekday, date.month,
                  date.day, date.year);
}

void Recompute(std::int32_t& barCount, std::int32_t barMoods[kMaxBars + 1])
{
    theDiary.First();
    float sum = static_cast<float>(theDiary.currentHeader.mood);
    std::int32_t count = 1;
    AppendDate(0, "From %s %s %s %s to ");

    while (theDiary.Next() == 0) {
        ++count;
        sum += static_cast<float>(theDiary.currentHeader.mood);
    }
    entryCount = count;
    averageMood = sum / static_cast<float>(count);

    AppendDate(std::strlen(dateRangeText), "%s %s %s %s.");

    barCount = std::min(count, kMaxBars);
    barMoods[barCount] = theDiary.currentHeader.mood;
    for (std::int32_t j = 1; j <= barCount - 1; ++j) {
        if (theDiary.Previous() == 1)
            break;
        barMoods[barCount - j] = theDiary.currentHeader.mood;
    }
    graphDirty = 0;
}

}  // namespace

int UpdateMoodStatistics(std::int32_t& barCount, std::int32_t barMoods[kMaxBars + 1])
{
    if (theDiary.First() == 1) {
        graphDirty = 0;
        averageMood = 0.0f;
    } else if (graphDirty == 1) {
        Recompute(barCount, barMoods);
    }
    return theDiary.First();
}

void FormatAverageText()
{
    std::snprintf(averageText, sizeof averageText, "Average mood is %1.4f (%s).",
                  static_cast<double>(averageMood), AverageMoodWord(averageMood));
}

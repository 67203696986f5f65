#include "tests/support/statistics_walk.h"

#include <algorithm>
#include <cstring>

namespace testing_support {

StoreState StoreState::Now()
{
    return {::cursorPos,
            ::indexSize,
            theDiary.currentRecord,
            theDiary.currentHeader,
            std::string(::entryText, strnlen(::entryText, sizeof ::entryText)),
            theDiary.loadedTextBytes,
            theDiary.readFailed};
}

void StoreState::Restore() const
{
    ::cursorPos = cursorPos;
    ::indexSize = indexSize;
    theDiary.currentRecord = currentRecord;
    theDiary.currentHeader = currentHeader;
    std::memset(::entryText, 0, sizeof ::entryText);
    std::memcpy(::entryText, entryText.data(), entryText.size());
    theDiary.loadedTextBytes = loadedTextBytes;
    theDiary.readFailed = readFailed;
}

bool StoreState::operator==(const StoreState& other) const
{
    return cursorPos == other.cursorPos && indexSize == other.indexSize &&
           std::memcmp(&currentRecord, &other.currentRecord, sizeof currentRecord) == 0 &&
           std::memcmp(&currentHeader, &other.currentHeader, sizeof currentHeader) == 0 &&
           entryText == other.entryText && loadedTextBytes == other.loadedTextBytes &&
           readFailed == other.readFailed;
}

Statistics Statistics::Kept(int answer, std::int32_t barCount,
                            const std::int32_t barMoods[kMaxBars + 1])
{
    Statistics kept;
    kept.answer = answer;
    kept.entryCount = ::entryCount;
    kept.averageMood = ::averageMood;
    kept.dateRangeText = ::dateRangeText;
    kept.barCount = barCount;
    std::copy(barMoods, barMoods + kMaxBars + 1, kept.barMoods);
    return kept;
}

bool Statistics::operator==(const Statistics& other) const
{
    return answer == other.answer && entryCount == other.entryCount &&
           std::memcmp(&averageMood, &other.averageMood, sizeof averageMood) == 0 &&
           dateRangeText == other.dateRangeText && barCount == other.barCount &&
           std::equal(barMoods, barMoods + kMaxBars + 1, other.barMoods);
}

namespace {

std::string DateOf(const EntryHeader& header)
{
    const EntryDate& date = header.date;
    return std::string(date.weekday) + " " + date.month + " " + date.day + " " + date.year;
}

}  // namespace

Statistics WalkEveryEntry(const Statistics& before)
{
    Statistics result = before;
    if (theDiary.First() == 1) {
        result.averageMood = 0.0f;
    } else {
        theDiary.First();
        float sum = static_cast<float>(theDiary.currentHeader.mood);
        std::int32_t count = 1;
        // dateRangeText holds 40 characters.
        std::string range = "From " + DateOf(theDiary.currentHeader) + " to ";
        while (theDiary.Next() == 0) {
            ++count;
            sum += static_cast<float>(theDiary.currentHeader.mood);
        }
        result.entryCount = count;
        result.averageMood = sum / static_cast<float>(count);
        range += DateOf(theDiary.currentHeader) + ".";
        result.dateRangeText = range.substr(0, 40);
        result.barCount = std::min(count, kMaxBars);
        result.barMoods[result.barCount] = theDiary.currentHeader.mood;
        for (std::int32_t j = 1; j <= result.barCount - 1; ++j) {
            if (theDiary.Previous() == 1)
                break;
            result.barMoods[result.barCount - j] = theDiary.currentHeader.mood;
        }
    }
    result.answer = theDiary.First();
    return result;
}

}  // namespace testing_support

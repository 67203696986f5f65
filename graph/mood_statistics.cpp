#include "graph/mood_statistics.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "store/diary_store.h"
#include "store/mood.h"
#include "store/system_seams.h"

std::int32_t entryCount;
float averageMood;
char dateRangeText[41];
char averageText[64];
EntryDate barDates[kMaxBars + 1];

namespace {

// What the last recomputation counted. The diary files are only ever appended
// to, so while they are the same files the count and sum of these entries
// still hold, and a recomputation goes on from them over the new entries only.
struct CountedEntries {
    bool known = false;
    // The store's opening of its files: while open, a file stays the one
    // opened whatever is renamed over its name; a file opened anew may be
    // another, even one the system gives the old one's number.
    std::uint64_t opening = 0;
    long long dataSize = -1;  // as found before that walk
    std::int32_t count = 0;
    float sum = 0.0f;  // added to in diary order, as a full walk adds
    IndexRecord lastRecord{};
    // The furthest byte a counted entry's header reaches: a header the data
    // file's end cut short reads otherwise once the file has grown.
    std::int64_t headersEnd = 0;
};
CountedEntries counted;
std::int32_t entriesWalked = 0;

void AppendDate(char (&into)[41], std::size_t at, const char* format, const EntryDate& date)
{
    std::snprintf(into + at, sizeof into - at, format, date.weekday, date.month, date.day,
                  date.year);
}

// The counted entries may be gone on with when both files are the ones counted,
// neither shorter, and the first entry loads from the files alone: a first
// record that points nowhere leaves in the header whatever was loaded before.
bool MayGoOn(long long dataSize)
{
    if (!counted.known || counted.opening != theDiary.Opening() || !theDiary.dataFile ||
        theDiary.currentRecord.offset < 0)
        return false;
    if (dataSize < counted.dataSize ||
        (dataSize != counted.dataSize && counted.headersEnd > counted.dataSize))
        return false;
    return std::int64_t{indexSize} >= std::int64_t{counted.count} * kIndexRecordLength;
}

void NoteHeaderEnd(std::int64_t& headersEnd)
{
    const std::int32_t offset = theDiary.currentRecord.offset;
    if (offset >= 0)
        headersEnd = std::max(headersEnd, std::int64_t{offset} + kHeaderLength);
}

void Recompute(std::int32_t& barCount, std::int32_t barMoods[kMaxBars + 1])
{
    const long long dataSize = DiskFileSize(theDiary.dataFile);
    theDiary.First();
    const EntryDate first = theDiary.currentHeader.date;

    float sum = static_cast<float>(theDiary.currentHeader.mood);
    std::int32_t count = 1;
    std::int64_t headersEnd = 0;
    NoteHeaderEnd(headersEnd);
    if (MayGoOn(dataSize)) {
        // Where a walk would stand after the last counted entry, in one step.
        theDiary.SkipTo((counted.count - 1) * kIndexRecordLength);
        if (std::memcmp(&theDiary.currentRecord, &counted.lastRecord, sizeof counted.lastRecord) ==
            0) {
            sum = counted.sum;
            count = counted.count;
            headersEnd = counted.headersEnd;
        } else {  // changed under the counted part: everything again
            theDiary.First();
        }
    }

    // Steps as Next takes them, reading each header but loading no text: only
    // the entry the walk ends on is loaded, as Next would have left it.
    entriesWalked = 0;
    TWMain::StoredEntry entry{};
    for (TWMain::FindOutcome step;
         (step = theDiary.FindStep(true, entry)) != TWMain::FindOutcome::DiaryEnd;) {
        ++count;
        ++entriesWalked;
        // A record that points nowhere keeps the entry loaded before it.
        sum += static_cast<float>(step == TWMain::FindOutcome::Found ? entry.header.mood
                                                                     : theDiary.currentHeader.mood);
        NoteHeaderEnd(headersEnd);
    }
    entryCount = count;
    averageMood = sum / static_cast<float>(count);

    counted.known = !theDiary.readFailed && dataSize >= 0;
    counted.opening = theDiary.Opening();
    counted.dataSize = dataSize;
    counted.count = count;
    counted.sum = sum;
    counted.lastRecord = theDiary.currentRecord;
    counted.headersEnd = headersEnd;

    WriteDateRange(first, theDiary.currentHeader.date, dateRangeText);

    barCount = std::min(count, kMaxBars);
    barMoods[barCount] = theDiary.currentHeader.mood;
    barDates[barCount] = theDiary.currentHeader.date;
    for (std::int32_t j = 1; j <= barCount - 1; ++j) {
        if (theDiary.Previous() == 1)
            break;
        barMoods[barCount - j] = theDiary.currentHeader.mood;
        barDates[barCount - j] = theDiary.currentHeader.date;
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

int RecomputeMoodStatistics(std::int32_t& barCount, std::int32_t barMoods[kMaxBars + 1])
{
    ForgetCountedEntries();
    graphDirty = 1;
    return UpdateMoodStatistics(barCount, barMoods);
}

std::int32_t EntriesWalkedByLastRecomputation() { return entriesWalked; }

void ForgetCountedEntries() { counted.known = false; }

void FormatAverageText() { WriteAverageText(averageMood, averageText); }

void WriteDateRange(const EntryDate& first, const EntryDate& last, char (&into)[41])
{
    AppendDate(into, 0, "From %s %s %s %s to ", first);
    AppendDate(into, std::strlen(into), "%s %s %s %s.", last);
}

void WriteAverageText(float average, char (&into)[64])
{
    std::snprintf(into, sizeof into, "Average mood is %1.4f (%s).", static_cast<double>(average),
                  AverageMoodWord(average));
}

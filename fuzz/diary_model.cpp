#include "fuzz/diary_model.h"

#include <cstring>

#include "store/diary_store.h"
#include "tests/support/raw_entries.h"
#include "store/unindexed_tail.h"

bool fuzzChecksOn = true;

namespace {

// Where the index's records end: no record cut short, no records at the end
// that start with a zero byte (torn writes, never the program's own records).
std::size_t EndOfWholeRecords(const std::string& index)
{
    std::size_t end = index.size() - index.size() % kIndexRecordLength;
    while (end >= kIndexRecordLength && index[end - kIndexRecordLength] == '\0')
        end -= kIndexRecordLength;
    return end;
}

// A date field as the file holds it: the text, then zeros to the field's end.
void PutField(std::string& bytes, const char* text, std::size_t size)
{
    std::string field(text);
    field.resize(size, '\0');
    bytes += field;
}

std::int32_t ReadInt32(const std::string& bytes, std::size_t at)
{
    std::int32_t value = 0;
    std::memcpy(&value, bytes.data() + at, sizeof value);
    return value;
}

}  // namespace

int DiaryModel::First()
{
    records = static_cast<std::int32_t>(EndOfWholeRecords(index) / kIndexRecordLength);
    if (records == 0)
        return 1;
    position = 0;
    return 0;
}

int DiaryModel::Next()
{
    if (position >= records - 1)
        return 1;
    ++position;
    return 0;
}

int DiaryModel::Previous()
{
    if (position <= 0)
        return 1;
    --position;
    return 0;
}

void DiaryModel::Append(const std::string& text, Mood mood, std::time_t when)
{
    std::tm local{};
    gmtime_r(&when, &local);
    char weekday[8], month[8], day[8], year[8];
    std::strftime(weekday, sizeof weekday, "%a", &local);
    std::strftime(month, sizeof month, "%b", &local);
    std::strftime(day, sizeof day, "%d", &local);
    std::strftime(year, sizeof year, "%Y", &local);
    std::string date;
    PutField(date, weekday, 4);
    PutField(date, month, 4);
    PutField(date, day, 3);
    PutField(date, year, 5);

    EntryDate fields{};
    std::memcpy(&fields, date.data(), sizeof fields);

    // A torn tail is cut away before the new record, and what a save cut off
    // left behind the last indexed entry before the new entry.
    index.resize(EndOfWholeRecords(index));
    CutUnindexedTail();
    const EntryHeader header = MakeEntryHeader(fields, local.tm_hour, local.tm_min, local.tm_sec,
                                               mood, static_cast<std::int32_t>(text.size()));
    AppendRawEntry(data, index, header, text.data());
}

void DiaryModel::CutUnindexedTail()
{
    const std::size_t end = EndOfWholeRecords(index);
    if (end == 0)
        return;
    IndexRecord last;
    std::memcpy(&last, index.data() + end - kIndexRecordLength, sizeof last);
    const auto size = static_cast<std::int64_t>(data.size());
    const std::int64_t tail = UnindexedTailStart(last, size);
    if (tail == size)
        return;
    EntryHeader header;
    std::memcpy(&header, data.data() + last.offset, sizeof header);
    if (!IsRecordsOwnHeader(last, header) || !IsOneCutOffSave(data.data() + tail, size - tail))
        return;
    for (std::size_t at = 0; at + kIndexRecordLength < end; at += kIndexRecordLength) {
        IndexRecord record;
        std::memcpy(&record, index.data() + at, sizeof record);
        if (ReachesInto(record, tail, size))
            return;
    }
    data.resize(static_cast<std::size_t>(tail));
}

void DiaryModel::CheckLoaded() const
{
    FUZZ_CHECK(cursorPos == position * kIndexRecordLength);
    FUZZ_CHECK(indexSize == records * kIndexRecordLength);
    const std::size_t at = static_cast<std::size_t>(position) * kIndexRecordLength;
    FUZZ_CHECK(std::memcmp(&theDiary.currentRecord, index.data() + at, kIndexRecordLength) == 0);

    const std::int32_t offset = ReadInt32(index, at + 24);
    const std::int32_t headerLength = ReadInt32(index, at + 16);
    if (headerLength != kHeaderLength || offset < 0 ||
        static_cast<std::size_t>(offset) + kHeaderLength > data.size())
        return;
    const std::int32_t wanted = ReadInt32(index, at + 20);
    const std::size_t textStart = static_cast<std::size_t>(offset) + kHeaderLength;
    const std::int32_t length = wanted < 0 ? 0 : wanted > kMaxReadText ? kMaxReadText : wanted;
    std::string text = data.substr(textStart, static_cast<std::size_t>(length));
    if (ReadInt32(data, static_cast<std::size_t>(offset) + 19) == 1)
        for (char& byte : text)
            byte = static_cast<char>(byte ^ scrambleKey);
    FUZZ_CHECK(theDiary.loadedTextBytes == static_cast<std::int32_t>(text.size()));
    FUZZ_CHECK(std::memcmp(entryText, text.data(), text.size()) == 0 &&
               entryText[text.size()] == '\0');
    // Time, mood and lengths as the header on the disk gives them.
    const char* header = reinterpret_cast<const char*>(&theDiary.currentHeader);
    FUZZ_CHECK(std::memcmp(header + 23, data.data() + offset + 23, 20) == 0);
}

void DiaryModel::CheckFiles(const std::string& dataOnDisk, const std::string& indexOnDisk) const
{
    FUZZ_CHECK(dataOnDisk == data);
    FUZZ_CHECK(indexOnDisk == index);
}

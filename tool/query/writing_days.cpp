#include "tool/query/writing_days.h"

#include "store/diary_store.h"
#include "tool/entries/entry_fields.h"

namespace {

bool IsSpace(unsigned char byte)
{
    return byte == ' ' || byte == '\t' || byte == '\r' || byte == '\n' || byte == '\f' ||
           byte == '\v' || byte == 0xA0;
}

}  // namespace

std::int64_t CountWords(const char* text, std::size_t size)
{
    std::int64_t words = 0;
    bool inWord = false;
    for (std::size_t i = 0; i < size; ++i) {
        const bool space = IsSpace(static_cast<unsigned char>(text[i]));
        if (!space && !inWord)
            ++words;
        inWord = !space;
    }
    return words;
}

void AddLoadedEntry(WritingDays& gathered)
{
    const EntryHeader& header = theDiary.currentHeader;
    const auto size = static_cast<std::size_t>(LoadedTextLength());
    ++gathered.entries;
    gathered.textBytes += static_cast<std::int64_t>(size);
    const std::optional<CalendarDay> day = DayOfEntry(header.date);
    if (!day) {
        ++gathered.undatedEntries;
        return;
    }
    gathered.days[day->Number()].Add(header.mood);
    MonthWriting& month = gathered.months[day->year * 100 + day->month];
    ++month.entries;
    month.words += CountWords(entryText, size);
}

WritingDays GatherWritingDays(const std::atomic<bool>* stop)
{
    WritingDays gathered;
    ForEachEntry([&] {
        if (stop && stop->load(std::memory_order_relaxed))
            return false;
        AddLoadedEntry(gathered);
        return true;
    });
    return gathered;
}

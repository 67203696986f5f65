#include "tool/query/writing_days.h"

#include <cstdint>
#include <cstring>

#include "store/diary_store.h"
#include "tool/entries/entry_fields.h"

namespace {

// The bytes that part words, as a table: a walk counts the words of every text.
struct Spaces {
    Spaces()
    {
        constexpr unsigned char kSpaceBytes[] = {' ', '\t', '\r', '\n', '\f', '\v', 0xA0};
        for (const unsigned char space : kSpaceBytes)
            is[space] = 1;
    }
    unsigned char is[256] = {};
};
const Spaces kSpaces;

}  // namespace

std::int64_t CountWords(const char* text, std::size_t size)
{
    // A word starts at each byte that is no space after one that is (or at
    // the start). Eight bytes at a time: the spaces are found as the top bit
    // of each byte of a mask (' ' and 0xA0 are 0x20 under the top bit, the
    // others 0x09 to 0x0D), added per byte without a carry between bytes.
    constexpr std::uint64_t kOnes = 0x0101010101010101u;
    constexpr std::uint64_t kTops = 0x8080808080808080u;
    std::int64_t words = 0;
    std::uint64_t afterSpace = 1;  // the byte before the next one is a space
    std::size_t at = 0;
    for (; at + 8 <= size; at += 8) {
        std::uint64_t bytes;
        std::memcpy(&bytes, text + at, sizeof bytes);
        const std::uint64_t low = bytes & ~kTops;
        const std::uint64_t blank = ~((low ^ (0x20 * kOnes)) + 0x7F * kOnes) & kTops;
        const std::uint64_t control =
            (low + (0x80 - 0x09) * kOnes) & ~(low + (0x80 - 0x0E) * kOnes) & ~bytes & kTops;
        const std::uint64_t spaces = blank | control;
        const std::uint64_t starts = ~spaces & ((spaces << 8) | (afterSpace << 7)) & kTops;
        // One bit a byte at most: the product's top byte sums them.
        words += static_cast<std::int64_t>(((starts >> 7) * kOnes) >> 56);
        afterSpace = spaces >> 63;
    }
    for (; at < size; ++at) {
        const unsigned space = kSpaces.is[static_cast<unsigned char>(text[at])];
        words += static_cast<std::int64_t>(afterSpace & (space ^ 1u));
        afterSpace = space;
    }
    return words;
}

void WritingDaysCounter::AddLoadedEntry()
{
    const EntryHeader& header = theDiary.currentHeader;
    const auto size = static_cast<std::size_t>(LoadedTextLength());
    ++gathered.entries;
    gathered.textBytes += static_cast<std::int64_t>(size);
    if (!counted || std::memcmp(&header.date, &lastDate, sizeof lastDate) != 0) {
        counted = true;
        lastDate = header.date;
        const std::optional<CalendarDay> day = DayOfEntry(header.date);
        lastDay = day ? &gathered.days[day->Number()] : nullptr;
        lastMonth = day ? &gathered.months[day->year * 100 + day->month] : nullptr;
    }
    if (!lastDay) {
        ++gathered.undatedEntries;
        return;
    }
    lastDay->Add(header.mood);
    ++lastMonth->entries;
    lastMonth->words += CountWords(entryText, size);
}

WritingDays GatherWritingDays(const std::atomic<bool>* stop)
{
    WritingDays gathered;
    WritingDaysCounter counter(gathered);
    ForEachEntry([&] {
        if (stop && stop->load(std::memory_order_relaxed))
            return false;
        counter.AddLoadedEntry();
        return true;
    });
    return gathered;
}

// libFuzzer target for the repair rule: a few whole entries, raw bytes behind
// them, then index records at every offset near the data file's end (and near
// the entries' starts) with lengths around the edges the reader clamps to,
// each repaired as fuzz/repair_check.h says. Input layout: one byte of entry
// count, each entry's text length; one byte saying whether their records stay;
// one byte of raw bytes' length and those bytes; then records, each from four
// bytes: where (the end or an entry), how far before it, the header length's
// kind and the text length's kind.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "fuzz/diary_model.h"
#include "fuzz/repair_check.h"
#include "store/diary_format.h"
#include "store/diary_store.h"
#include "store/system_seams.h"
#include "tests/support/raw_entries.h"

TWMain theDiary{TWMain::LeaveFilesClosed{}};

namespace {

void Quiet(const char*) {}

struct Input {
    const std::uint8_t* bytes;
    std::size_t left;
    std::uint8_t Byte()
    {
        if (left == 0)
            return 0;
        --left;
        return *bytes++;
    }
};

// The lengths a reader clamps at, and their neighbours; the last kind is the
// length that reaches the data file's end.
std::int32_t HeaderLengthOfKind(std::uint8_t kind)
{
    constexpr std::int32_t kKinds[] = {kHeaderLength, 0, 1, kHeaderLength - 1, 48, -1};
    return kKinds[kind % (sizeof kKinds / sizeof kKinds[0])];
}

std::int32_t TextLengthOfKind(std::uint8_t kind, std::int32_t toTheEnd)
{
    constexpr std::int32_t kKinds[] = {0, 1, kMaxReadText, kMaxReadText + 1, -1, INT32_MAX};
    const std::size_t count = sizeof kKinds / sizeof kKinds[0];
    return kind % (count + 1) == count ? toTheEnd : kKinds[kind % (count + 1)];
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    SetSystemMessage(Quiet);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size)
{
    Input input{bytes, size};
    std::string data;
    std::string index;
    std::vector<std::int32_t> starts;
    const int entries = input.Byte() % 4;
    for (int i = 0; i < entries; ++i) {
        // Short texts mostly, so the end lies near every entry; now and then the longest.
        const std::uint8_t length = input.Byte();
        const std::string text(length >= 250 ? kMaxWrittenText : length % 8,
                               static_cast<char>('a' + i));
        starts.push_back(static_cast<std::int32_t>(data.size()));
        const EntryHeader header = MakeEntryHeader(MakeEntryDate(i, 1 + i, 2 + i, 1998), 10, i, 0,
                                                   i - 2, static_cast<std::int32_t>(text.size()));
        AppendRawEntry(data, index, header, text.data());
    }
    if (input.Byte() & 1)
        index.clear();  // the records below are then the whole index
    const std::size_t raw = input.Byte() % 64;
    for (std::size_t i = 0; i < raw; ++i)
        data += static_cast<char>(input.Byte());

    while (input.left >= 4) {
        const std::uint8_t where = input.Byte();
        const std::int32_t back = input.Byte() % 64;
        const std::uint8_t headerKind = input.Byte();
        const std::uint8_t textKind = input.Byte();
        const auto end = static_cast<std::int32_t>(data.size());
        const bool atEnd = starts.empty() || where % (starts.size() + 1) == starts.size();
        // From 4 past the end down to 59 before it, or around an entry's start.
        const std::int32_t offset =
            atEnd ? end + 4 - back : starts[where % (starts.size() + 1)] + back % 16 - 8;
        IndexRecord record{};
        if (offset >= 0 && static_cast<std::size_t>(offset) + 3 + sizeof record.date <= data.size())
            std::memcpy(&record.date, data.data() + offset + 3, sizeof record.date);
        else
            record.date = MakeEntryDate(1, 1, 1, 1998);
        record.headerLength = HeaderLengthOfKind(headerKind);
        record.textLength = TextLengthOfKind(textKind, end - offset - kHeaderLength);
        record.offset = offset;
        index.append(reinterpret_cast<const char*>(&record), sizeof record);
    }
    CheckRepairOf(data, index);
    return 0;
}

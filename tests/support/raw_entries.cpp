#include "tests/support/raw_entries.h"

#include <algorithm>
#include <cstring>

#include "sealed/sealed_format.h"
#include "store/byte_operations.h"

void AppendRawEntry(std::string& data, std::string& index, const EntryHeader& header,
                    const char* text, std::optional<std::int32_t> offset)
{
    IndexRecord record{};
    record.date = header.date;
    record.headerLength = header.headerLength;
    record.textLength = header.textLength;
    record.offset = offset.value_or(static_cast<std::int32_t>(data.size()));
    data.append(reinterpret_cast<const char*>(&header), sizeof header);
    const std::size_t textStart = data.size();
    const std::int32_t length = header.textLength;  // a packed field binds to no reference
    data.append(text, static_cast<std::size_t>(std::max(length, 0)));
    if (header.scrambled == 1)
        ScrambleBytes(data.data() + textStart, data.size() - textStart);
    index.append(reinterpret_cast<const char*>(&record), sizeof record);
}

void KeepDataFilePlain(std::string& data)
{
    if (data.size() >= sizeof kSealedDataMagic &&
        std::memcmp(data.data(), kSealedDataMagic, sizeof kSealedDataMagic) == 0)
        data[0] = static_cast<char>(data[0] ^ 0x20);
}

#include "store/text_export.h"

#include <cstdio>
#include <cstring>

#include "store/diary_store.h"

namespace {

constexpr char kSeparator[] = "\n-------------------------------------------------\n";
// More than the longest heading: its date texts are cut to their fields, its
// times are three integers.
constexpr int kHeadingRoom = 160;

bool WriteLoadedEntry(std::FILE* file)
{
    // Heading, text and separator go out in one write: the export is as long as
    // the whole diary, and each call into the stream costs.
    static char block[kHeadingRoom + kMaxReadText + sizeof kSeparator];
    const EntryHeader& header = theDiary.currentHeader;
    const EntryDate& date = header.date;
    const int heading = std::snprintf(block, kHeadingRoom, "--------> %s, %s %s, %s at %02d:%02d:%02d <--------\n",
                                      date.weekday, date.month, date.day, date.year, header.hour,
                                      header.minute, header.second);
    if (heading < 0 || heading >= kHeadingRoom)
        return false;
    const std::int32_t length = LoadedTextLength();
    char* end = block + heading;
    std::memcpy(end, entryText, static_cast<std::size_t>(length));
    end += length;
    std::memcpy(end, kSeparator, sizeof kSeparator - 1);
    end += sizeof kSeparator - 1;
    return std::fwrite(block, static_cast<std::size_t>(end - block), 1, file) == 1;
}

}  // namespace

ExportResult ExportDiaryToText(const char* fileName)
{
    std::FILE* file = std::fopen(fileName, "w+b");
    if (!file)
        return ExportResult::CannotCreate;
    // Large blocks: the export writes as many bytes as the whole data file holds.
    std::setvbuf(file, nullptr, _IOFBF, 1 << 16);

    bool written = true;
    if (theDiary.First() == 0) {
        do {
            written = WriteLoadedEntry(file);
        } while (written && theDiary.Next() == 0);
    }
    // Flushed before the close: some runtimes' fclose does not report a failed
    // flush, and the last block of a full disk fails exactly there.
    written = std::fflush(file) == 0 && written;
    written = std::fclose(file) == 0 && written;
    return written ? ExportResult::Written : ExportResult::WriteFailed;
}

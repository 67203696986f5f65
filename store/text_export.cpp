#include "store/text_export.h"

#include <cstdio>

#include "store/diary_store.h"

namespace {

constexpr char kSeparator[] = "\n-------------------------------------------------\n";

bool WriteLoadedEntry(std::FILE* file)
{
    const EntryHeader& header = theDiary.currentHeader;
    const EntryDate& date = header.date;
    const int heading = std::fprintf(file, "--------> %s, %s %s, %s at %02d:%02d:%02d <--------\n",
                                     date.weekday, date.month, date.day, date.year, header.hour,
                                     header.minute, header.second);
    if (heading < 0)
        return false;
    const std::int32_t length = LoadedTextLength();
    if (length > 0 && std::fwrite(entryText, length, 1, file) != 1)
        return false;
    return std::fwrite(kSeparator, sizeof kSeparator - 1, 1, file) == 1;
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
    written = std::fclose(file) == 0 && written;
    return written ? ExportResult::Written : ExportResult::WriteFailed;
}

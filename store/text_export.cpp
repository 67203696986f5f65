#include "store/text_export.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "store/diary_store.h"
#include "store/system_seams.h"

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

// The error marks of the diary's streams, cleared before the walk, tell of a
// read that failed during it.
void ClearStoreStreamErrors()
{
    if (theDiary.dataFile)
        std::clearerr(theDiary.dataFile);
    if (theDiary.indexFile)
        std::clearerr(theDiary.indexFile);
}

bool StoreStreamFailed()
{
    return (theDiary.dataFile && std::ferror(theDiary.dataFile)) ||
           (theDiary.indexFile && std::ferror(theDiary.indexFile));
}

}  // namespace

ExportResult ExportDiaryToText(const char* fileName)
{
    // Written beside the old export and put in its place only when whole: a
    // failed export leaves the previous one as it was.
    const std::string temporary = std::string(fileName) + kTemporarySuffix;
    std::FILE* file = OpenDiskFile(temporary.c_str(), "w+b");
    if (!file)
        return ExportResult::CannotCreate;
    // Large blocks: the export writes as many bytes as the whole data file holds.
    std::setvbuf(file, nullptr, _IOFBF, 1 << 16);

    bool written = true;
    ClearStoreStreamErrors();
    if (theDiary.First() == 0) {
        do {
            written = WriteLoadedEntry(file);
        } while (written && theDiary.Next() == 0);
    }
    // An entry that could not be read would be missing or blank in the file.
    written = written && !theDiary.readFailed && !StoreStreamFailed();
    // Flushed before the close: some runtimes' fclose does not report a failed
    // flush, and the last block of a full disk fails exactly there.
    written = FlushToDisk(file) && written;
    written = std::fclose(file) == 0 && written;
    if (!written) {
        RemoveDiskFile(temporary.c_str());
        return ExportResult::WriteFailed;
    }
    // The old name cannot be taken over (a folder, a read-only file): as if it
    // could not be created.
    if (!ReplaceDiskFile(temporary.c_str(), fileName)) {
        RemoveDiskFile(temporary.c_str());
        return ExportResult::CannotCreate;
    }
    return ExportResult::Written;
}

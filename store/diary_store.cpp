#include "store/diary_store.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <ctime>

#include "store/system_seams.h"

namespace {

constexpr const char* kDataFileName = "TARNWLE.DAT";
constexpr const char* kIndexFileName = "TARNWLI.DAT";

const char* const kWeekdays[7] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
const char* const kMonths[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                 "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

template <std::size_t N>
void PutField(char (&field)[N], const char* text)
{
    std::snprintf(field, N, "%s", text);
}

// A damaged file may hold date texts without their zero; end each field in
// memory so every reader can use them as strings.
void TerminateDateTexts(EntryDate& date)
{
    date.weekday[sizeof date.weekday - 1] = '\0';
    date.month[sizeof date.month - 1] = '\0';
    date.day[sizeof date.day - 1] = '\0';
    date.year[sizeof date.year - 1] = '\0';
}

std::int32_t ClampLength(std::int32_t length, std::int32_t limit)
{
    return std::clamp<std::int32_t>(length, 0, limit);
}

std::FILE* OpenDiaryFile(const char* name)
{
    std::FILE* file = OpenDiskFile(name, "a+b");
    // Walks read every entry in order: a larger buffer means fewer system calls.
    if (file)
        std::setvbuf(file, nullptr, _IOFBF, 1 << 16);
    return file;
}

// Size of the file, with the stream left at its end; -1 when that fails.
// 64 bits: a damaged file may be larger than a long holds on Windows.
long long SeekToEndOf(std::FILE* file)
{
#ifdef _WIN32
    if (_fseeki64(file, 0, SEEK_END) != 0)
        return -1;
    return _ftelli64(file);
#else
    if (fseeko(file, 0, SEEK_END) != 0)
        return -1;
    return static_cast<long long>(ftello(file));
#endif
}

}  // namespace

TWMain::TWMain()
{
    dataFile = OpenDiaryFile(kDataFileName);
    if (!dataFile)
        ShowSystemMessage("Cannot open/create data file");
    indexFile = OpenDiaryFile(kIndexFileName);
    if (!indexFile)
        ShowSystemMessage("Cannot open/create index file");
    graphDirty = 1;
}

TWMain::~TWMain()
{
    ReleaseDialogFont(dialogFont);
    dialogFont = nullptr;
    if (indexFile)
        std::fclose(indexFile);
    indexFile = nullptr;
    if (dataFile)
        std::fclose(dataFile);
    dataFile = nullptr;
}

void TWMain::StampNow()
{
    ReloadTimeZone();
    const std::time_t now = CurrentTime();
    std::tm local{};
    if (const std::tm* converted = std::localtime(&now))
        local = *converted;

    EntryDate& date = currentHeader.date;
    PutField(date.weekday, kWeekdays[std::clamp(local.tm_wday, 0, 6)]);
    PutField(date.month, kMonths[std::clamp(local.tm_mon, 0, 11)]);
    std::snprintf(date.day, sizeof date.day, "%02d", std::clamp(local.tm_mday, 0, 99));
    std::snprintf(date.year, sizeof date.year, "%04d", std::clamp(local.tm_year + 1900, 0, 9999));
    std::snprintf(dateLine, sizeof dateLine, "%s, %s %s, %s", date.weekday, date.month, date.day,
                  date.year);

    currentHeader.hour = local.tm_hour;
    currentHeader.minute = local.tm_min;
    currentHeader.second = local.tm_sec;
    std::snprintf(timeLine, sizeof timeLine, "%02d:%02d:%02d", local.tm_hour, local.tm_min,
                  local.tm_sec);
}

int TWMain::AppendEntry()
{
    currentHeader.magic[0] = 'T';
    currentHeader.magic[1] = 'W';
    currentHeader.magic[2] = 0x1A;
    StampNow();
    currentHeader.scrambled = 1;
    currentHeader.headerLength = kHeaderLength;
    graphDirty = 1;

    const std::int32_t textLength = currentHeader.textLength;
    if (!dataFile || !indexFile || textLength < 0 || textLength > kMaxReadText)
        return 1;

    dataPosition = -1;
    const long long offset = SeekToEndOf(dataFile);
    // An entry whose place cannot be recorded could never be read back.
    if (offset < 0 || offset > INT32_MAX - kHeaderLength - textLength)
        return 1;

    bool written = std::fwrite(&currentHeader, kHeaderLength, 1, dataFile) == 1 &&
                   (textLength == 0 || std::fwrite(entryText, static_cast<std::size_t>(textLength), 1, dataFile) == 1);
    // The text must be on the disk before the index points at it: otherwise a
    // power cut could keep the record and lose what it points at. Buffered write
    // errors (a full disk) only show here too.
    written = FlushToDisk(dataFile) && written;

    const int result = written ? AppendIndex(static_cast<std::int32_t>(offset)) : 1;
    graphDirty = 1;
    return result;
}

int TWMain::AppendIndex(std::int32_t offset)
{
    std::memcpy(&currentRecord.date, &currentHeader.date, sizeof currentRecord.date);
    currentRecord.headerLength = currentHeader.headerLength;
    currentRecord.textLength = currentHeader.textLength;
    currentRecord.offset = offset;
    if (!indexFile)
        return 1;

    indexPosition = -1;
    blockStart = blockEnd = 0;
    long long size = SeekToEndOf(indexFile);
    if (size < 0)
        return 1;
    // A record cut short by a kill or a full disk would shift this one and every
    // later one: cut the file back to its last whole record first.
    if (const long long torn = size % kIndexRecordLength) {
        size -= torn;
        if (!CutDiskFile(indexFile, size) || SeekToEndOf(indexFile) != size)
            return 1;
    }
    bool written = std::fwrite(&currentRecord, kIndexRecordLength, 1, indexFile) == 1;
    written = FlushToDisk(indexFile) && written;
    return written ? 0 : 1;
}

bool TWMain::SeekData(long position)
{
    if (position == dataPosition)
        return true;
    if (std::fseek(dataFile, position, SEEK_SET) == 0) {
        dataPosition = position;
        return true;
    }
    dataPosition = -1;
    return false;
}

bool TWMain::SeekIndex(long position)
{
    if (position == indexPosition)
        return true;
    if (std::fseek(indexFile, position, SEEK_SET) == 0) {
        indexPosition = position;
        return true;
    }
    indexPosition = -1;
    return false;
}

int TWMain::LoadEntry(std::int32_t offset)
{
    if (offset == -1)
        return -1;
    if (!dataFile || offset < 0)
        return 0;

    EntryHeader header{};
    const std::int32_t headerBytes = ClampLength(currentRecord.headerLength, kHeaderLength);
    const auto wanted = static_cast<std::size_t>(ClampLength(currentRecord.textLength, kMaxReadText));
    std::size_t textBytes = 0;
    if (headerBytes == kHeaderLength) {
        // The usual record: header and text lie side by side, so one read takes both.
        static char block[kHeaderLength + kMaxReadText];
        std::size_t got = 0;
        if (SeekData(offset))
            got = std::fread(block, 1, kHeaderLength + wanted, dataFile);
        dataPosition = got == kHeaderLength + wanted ? static_cast<long>(offset + got) : -1;
        std::memcpy(&header, block, std::min<std::size_t>(got, kHeaderLength));
        textBytes = got > kHeaderLength ? got - kHeaderLength : 0;
        std::memcpy(entryText, block + kHeaderLength, textBytes);
    } else {
        if (SeekData(offset)) {
            const std::size_t got = std::fread(&header, 1, headerBytes, dataFile);
            dataPosition = got == static_cast<std::size_t>(headerBytes) ? offset + headerBytes : -1;
        }
        // The text always starts right after a full-sized header.
        const long long textStart = static_cast<long long>(offset) + kHeaderLength;
        if (textStart <= LONG_MAX && SeekData(static_cast<long>(textStart))) {
            textBytes = std::fread(entryText, 1, wanted, dataFile);
            dataPosition = textBytes == wanted ? static_cast<long>(textStart + textBytes) : -1;
        }
    }
    currentHeader = header;
    TerminateDateTexts(currentHeader.date);

    if (header.scrambled == 1)
        ScrambleBytes(entryText, textBytes);
    entryText[textBytes] = '\0';
    loadedTextBytes = static_cast<std::int32_t>(textBytes);
    currentHeader.scrambled = 0;
    return 0;
}

bool TWMain::FillIndexBlock(std::int32_t position)
{
    // Going backwards the block ends at the record wanted, going forwards it starts there.
    long start = position;
    if (position < blockStart) {
        const long back = static_cast<long>(kIndexBlockRecords - 1) * kIndexRecordLength;
        start = position > back ? position - back : position % kIndexRecordLength;
    }
    blockStart = blockEnd = 0;
    if (!SeekIndex(start))
        return false;
    const std::size_t got = std::fread(indexBlock, 1, sizeof indexBlock, indexFile);
    indexPosition = start + static_cast<long>(got);
    blockStart = start;
    blockEnd = start + static_cast<long>(got - got % kIndexRecordLength);
    return true;
}

void TWMain::ReadIndexRecordAt(std::int32_t position)
{
    IndexRecord record{};
    const bool inBlock = position >= blockStart && position + kIndexRecordLength <= blockEnd;
    if (position >= 0 && (inBlock || (FillIndexBlock(position) && position + kIndexRecordLength <= blockEnd))) {
        std::memcpy(&record, indexBlock + (position - blockStart), sizeof record);
    } else {
        // A record cut short by the end of the file points nowhere.
        record.offset = -1;
    }
    currentRecord = record;
}

int TWMain::First()
{
    if (!indexFile) {
        indexSize = 0;
        return 1;
    }
    indexPosition = -1;
    blockStart = blockEnd = 0;
    long size = -1;
    if (std::fseek(indexFile, 0, SEEK_END) == 0)
        size = std::ftell(indexFile);
    // Whole records only: a record torn by a kill or a full disk is no entry, and
    // stepping onto it would show the one before twice.
    if (size > 0)
        size -= size % kIndexRecordLength;
    indexSize = static_cast<std::int32_t>(std::clamp<long long>(size, 0, INT32_MAX - INT32_MAX % kIndexRecordLength));
    if (indexSize <= 0)
        return 1;

    cursorPos = 0;
    ReadIndexRecordAt(cursorPos);
    LoadEntry(currentRecord.offset);
    return 0;
}

int TWMain::AtLast()
{
    return static_cast<long long>(cursorPos) >= static_cast<long long>(indexSize) - kIndexRecordLength
               ? 1
               : 0;
}

int TWMain::Next()
{
    if (AtLast())
        return 1;
    cursorPos += kIndexRecordLength;
    ReadIndexRecordAt(cursorPos);
    LoadEntry(currentRecord.offset);
    return 0;
}

int TWMain::Previous()
{
    if (cursorPos <= 0)
        return 1;
    cursorPos -= kIndexRecordLength;
    ReadIndexRecordAt(cursorPos);
    LoadEntry(currentRecord.offset);
    return 0;
}

std::int32_t LoadedTextLength()
{
    return ClampLength(theDiary.currentHeader.textLength, kMaxReadText);
}

#include "store/diary_store.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <ctime>
#include <optional>

#include "store/byte_operations.h"
#include "store/diary_lock.h"
#include "store/diary_swap.h"
#include "store/entry_lines.h"
#include "store/unindexed_tail.h"
#include "store/record_reach.h"
#include "store/system_seams.h"
#include "store/stream_position.h"

namespace {

// A damaged file may hold date texts without their zero; end each field in
// memory so every reader can use them as strings.
void EndDateTextsInMemory(EntryDate& date)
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

std::uint64_t openings = 0;  // of the diary files, and closings, in this process

// Opens a diary file for appending, or, where the right to write it is missing
// (a read-only file or disk), for reading only: its entries can still be read.
// Anything else (a folder in its place) stays unopened.
std::FILE* OpenDiaryFile(const char* name, AlignedBlock& buffer, bool& readOnly)
{
    errno = 0;
    std::FILE* file = OpenDiskFile(name, "a+b");
    readOnly = false;
    if (!file && (errno == EACCES || errno == EPERM || errno == EROFS)) {
        file = OpenDiskFile(name, "rb");
        readOnly = file != nullptr;
    }
    buffer = GiveStreamBuffer(file);
    return file;
}

}  // namespace

TWMain::TWMain() { OpenFiles(); }

TWMain::TWMain(LeaveFilesClosed) {}

void TWMain::OpenFiles()
{
    // A seal or an unseal cut off after its swap file went in place is
    // finished before anything is opened, unless its command still holds the diary.
    if (DiarySwapPending()) {
        bool free;
        {
            const DiaryReplacement held(kDataFile);
            free = !held.InUse();
        }
        if (free)
            FinishDiarySwap();
    }
    // Only a tried handle may be taken for the diary's: one that a replacing
    // command put another file in the place of while this one waited is opened again.
    constexpr int kTries = 3;
    LockResult open = LockResult::Failed;
    for (int attempt = 0; attempt < kTries; ++attempt) {
        dataFile = OpenDiaryFile(kDataFile, dataBuffer, dataReadOnly);
        // Never opened beneath a repair or a restore: the index it replaces
        // would take this store's saves out of every reader's sight.
        while ((open = HoldDiaryOpen(dataFile)) == LockResult::Busy) {
            if (!DiaryBusy()) {
                std::fclose(dataFile);
                dataFile = nullptr;
                RecogniseSealing();
                opening = ++openings;
                return;
            }
        }
        if (!dataFile || attempt + 1 == kTries || StillTheFileAt(dataFile, kDataFile))
            break;
        if (open == LockResult::Done)
            ReleaseDiaryOpen(dataFile);
        std::fclose(dataFile);
    }
    // A lock the file system cannot keep guards nothing there; the store
    // works without it.
    holdsOpenLock = open == LockResult::Done;
    // A diary opened for reading only still says so at start, as one that
    // cannot be opened does; its saves fail.
    if (!dataFile || dataReadOnly)
        ShowSystemMessage("Cannot open/create data file");
    indexFile = OpenDiaryFile(kIndexFile, indexBuffer, indexReadOnly);
    if (!indexFile || indexReadOnly)
        ShowSystemMessage("Cannot open/create index file");
    RecogniseSealing();
    opening = ++openings;
    graphDirty = 1;
}

void TWMain::RecogniseSealing()
{
    std::size_t size = 0;
    const char* head = nullptr;
    bool failed = false;
    // Only a file that holds a header is read (a pipe in its place reads as empty).
    if (dataFile && StreamSize(dataFile) >= static_cast<std::int64_t>(kSealedDataHeaderBytes)) {
        const ReadAheadBlock::Span span =
            dataBlock.Take(dataFile, dataPosition, 0, kSealedDataHeaderBytes, failed);
        head = span.bytes;
        size = span.size;
    }
    bool keyFileBeside = false;
    if (dataFile) {
        if (std::FILE* keyFile = OpenDiskFile(kKeyFileName, "rb")) {
            keyFileBeside = true;
            std::fclose(keyFile);
        }
    }
    sealed.Recognise(reinterpret_cast<const unsigned char*>(head), size, keyFileBeside);
    ForgetReadAhead();
}

TWMain::~TWMain()
{
    ReleaseDialogFont(dialogFont);
    dialogFont = nullptr;
    CloseFiles();
}

void TWMain::Reopen()
{
    ReleaseDialogFont(dialogFont);
    dialogFont = nullptr;
    currentRecord = {};
    currentHeader = {};
    loadedTextBytes = 0;
    readFailed = false;
    readFailedFile = nullptr;
    readFailedError = 0;
    ReopenFiles();
}

void TWMain::ReopenFiles()
{
    CloseFiles();
    dataPosition = -1;
    indexPosition = -1;
    indexBlock.Forget();
    dataBlock.Forget();
    foundRecord = {};
    foundPending = false;
    OpenFiles();
}

bool TWMain::FilesAtTheirNames() const
{
    return StillTheFileAt(dataFile, kDataFile) && StillTheFileAt(indexFile, kIndexFile);
}

namespace {

bool NameLeadsToAFile(const char* name)
{
    std::FILE* file = OpenDiskFile(name, "rb");
    if (file)
        std::fclose(file);
    return file != nullptr;
}

}  // namespace

bool TWMain::FilesReplaced() const
{
    // A name that leads nowhere is a file on its way (a service between its
    // removal and its rename): the held file is kept until another is there.
    return dataFile && indexFile && !FilesAtTheirNames() && NameLeadsToAFile(kDataFile) &&
           NameLeadsToAFile(kIndexFile);
}

bool TWMain::TakeReplacedFiles()
{
    if (!FilesReplaced())
        return false;
    const std::int32_t position = cursorPos;
    ReopenFiles();
    if (First() == 0 && position > 0)
        SkipTo(position);
    return true;
}

void TWMain::CloseFiles()
{
    if (indexFile)
        std::fclose(indexFile);
    indexFile = nullptr;
    if (dataFile) {
        if (holdsOpenLock)
            ReleaseDiaryOpen(dataFile);
        std::fclose(dataFile);
    }
    dataFile = nullptr;
    opening = ++openings;
    holdsOpenLock = false;
    namesOnDisk = false;
}

void TWMain::StampNow()
{
    ReloadTimeZone();
    const std::time_t now = CurrentTime();
    std::tm local{};
    if (const std::tm* converted = std::localtime(&now))
        local = *converted;

    currentHeader.date =
        MakeEntryDate(local.tm_wday, local.tm_mon + 1, local.tm_mday, local.tm_year + 1900);
    WriteDateLine(dateLine, sizeof dateLine, currentHeader.date);

    currentHeader.hour = local.tm_hour;
    currentHeader.minute = local.tm_min;
    currentHeader.second = local.tm_sec;
    WriteTimeLine(timeLine, sizeof timeLine, local.tm_hour, local.tm_min, local.tm_sec);
}

int TWMain::AppendEntry()
{
    std::memcpy(currentHeader.magic, kEntryMagic, sizeof currentHeader.magic);
    StampNow();
    currentHeader.scrambled = 1;
    currentHeader.headerLength = kHeaderLength;
    graphDirty = 1;

    const std::int32_t textLength = currentHeader.textLength;
    if (!dataFile || !indexFile || dataReadOnly || indexReadOnly || textLength < 0 ||
        textLength > kMaxReadText)
        return 1;

    // One save at a time across every copy of the program and the tool; the
    // entry's place is the end the file has while the lock is held.
    if (sealed.IsSealed() && sealed.Current() != SealedDiary::State::Open)
        return 1;
    std::optional<SaveLock> lock;
    lock.emplace(dataFile);
    if (!lock->Held())
        return 1;
    // A file another program put in the place of one held open (a sync
    // service, a copy) is where readers look: a save into the old one would
    // never be seen. The lock goes with the old file, so it is taken again.
    if (!FilesAtTheirNames()) {
        lock.reset();
        const EntryHeader entry = currentHeader;
        ReopenFiles();
        currentHeader = entry;
        if (!dataFile || !indexFile || dataReadOnly || indexReadOnly ||
            (sealed.IsSealed() && sealed.Current() != SealedDiary::State::Open))
            return 1;
        lock.emplace(dataFile);
        if (!lock->Held() || !FilesAtTheirNames())
            return 1;
    }
    dataPosition = -1;
    dataBlock.Forget();
    // 64 bits: a damaged file may be larger than a long holds on Windows.
    std::int64_t offset = StreamSize(dataFile);
    if (sealed.IsSealed())
        return AppendSealed(offset);
    if (offset >= 0) {
        offset = CutAwayUnindexedTail(offset);
        ForgetReadAhead();
    }
    // An entry whose place cannot be recorded could never be read back.
    if (offset < 0 || offset > INT32_MAX - kHeaderLength - textLength)
        return 1;

    // Header and text in one write, so the entry lands whole at that end.
    char entry[kHeaderLength + kMaxReadText];
    std::memcpy(entry, &currentHeader, kHeaderLength);
    std::memcpy(entry + kHeaderLength, entryText, static_cast<std::size_t>(textLength));
    bool written =
        AppendToDiskFile(dataFile, entry, static_cast<std::size_t>(kHeaderLength + textLength));
    // The text must be on the disk before the index points at it: otherwise a
    // power cut could keep the record and lose what it points at.
    written = FlushToDisk(dataFile) && written;

    const int result = written ? AppendIndex(static_cast<std::int32_t>(offset)) : 1;
    graphDirty = 1;
    return result;
}

int TWMain::AppendSealed(std::int64_t offset)
{
    graphDirty = 1;
    if (offset == 0) {
        // The first entry of a sealed diary without any: the data file's header goes first.
        unsigned char head[kSealedDataHeaderBytes];
        sealed.DataHeader(head);
        if (!AppendToDiskFile(dataFile, head, sizeof head))
            return 1;
        offset = StreamSize(dataFile);
    }
    if (offset < static_cast<std::int64_t>(kSealedDataHeaderBytes) || !indexFile)
        return 1;
    // The entry's number is its record's: the index's whole records now.
    indexPosition = -1;
    indexBlock.Forget();
    bool tailUnread = false;
    const std::int64_t records = EndOfWholeRecords(StreamSize(indexFile), tailUnread);
    if (tailUnread || records < 0)
        return 1;
    const auto ordinal = static_cast<std::uint32_t>(records / kIndexRecordLength);

    const std::int32_t textLength = currentHeader.textLength;
    char plainText[kMaxReadText];
    ScrambleCopy(plainText, entryText, static_cast<std::size_t>(textLength));
    EntryHeader header = currentHeader;
    header.scrambled = 0;
    const bool sealedWell = sealed.Seal(ordinal, offset, header, plainText,
                                        static_cast<std::size_t>(textLength), frame);
    WipeSecret(plainText, sizeof plainText);
    if (!sealedWell || offset > INT32_MAX - static_cast<std::int64_t>(frame.size()))
        return 1;

    bool written = AppendToDiskFile(dataFile, frame.data(), frame.size());
    written = FlushToDisk(dataFile) && written;
    if (!written)
        return 1;
    unsigned char record[kSealedIndexRecordBytes];
    MakeSealedIndexRecord(ordinal, static_cast<std::uint32_t>(frame.size()),
                          static_cast<std::int32_t>(offset), record);
    std::memcpy(&currentRecord, record, sizeof record);
    return WriteIndexRecord();
}

int TWMain::AppendIndex(std::int32_t offset)
{
    std::memcpy(&currentRecord.date, &currentHeader.date, sizeof currentRecord.date);
    currentRecord.headerLength = currentHeader.headerLength;
    currentRecord.textLength = currentHeader.textLength;
    currentRecord.offset = offset;
    return WriteIndexRecord();
}

int TWMain::WriteIndexRecord()
{
    if (!indexFile)
        return 1;

    indexPosition = -1;
    indexBlock.Forget();
    std::int64_t size = StreamSize(indexFile);
    if (size < 0)
        return 1;
    // A record cut short by a kill or a full disk would shift this one and every
    // later one, and records of zeros left by a power cut would stay as phantom
    // entries: cut the file back to its last whole record first.
    bool tailUnread = false;  // then nothing is cut
    const std::int64_t end = EndOfWholeRecords(size, tailUnread);
    if (end != size) {
        size = end;
        if (!CutDiskFile(indexFile, size) || StreamSize(indexFile) != size)
            return 1;
    }
    indexPosition = -1;
    indexBlock.Forget();
    bool written = AppendToDiskFile(indexFile, &currentRecord, kIndexRecordLength);
    written = FlushToDisk(indexFile) && written;
    // The names of diary files this run created reach the disk with their folder.
    if (written && !namesOnDisk)
        written = namesOnDisk = FlushDiskFolder(kIndexFile);
    return written ? 0 : 1;
}

std::int64_t TWMain::CutAwayUnindexedTail(std::int64_t dataSize)
{
    bool failed = false;
    const std::int64_t indexBytes = StreamSize(indexFile);
    // Finding the size left the stream at its end, not where our reads left it.
    indexPosition = -1;
    // With no record, the data file may be a diary whose index was lost: it stays.
    const std::int64_t end = indexBytes < 0 ? 0 : EndOfWholeRecords(indexBytes, failed);
    if (failed || end < kIndexRecordLength)
        return dataSize;
    IndexRecord last{};
    ReadAheadBlock::Span stored = indexBlock.Take(
        indexFile, indexPosition, end - kIndexRecordLength, kIndexRecordLength, failed);
    if (failed || stored.size != kIndexRecordLength)
        return dataSize;
    std::memcpy(&last, stored.bytes, sizeof last);
    const std::int64_t tail = UnindexedTailStart(last, dataSize);
    if (tail == dataSize)
        return dataSize;
    // Only behind the last record's own entry, and only what no record reaches.
    stored = dataBlock.Take(dataFile, dataPosition, last.offset, kHeaderLength, failed);
    EntryHeader header{};
    if (failed || stored.size != kHeaderLength)
        return dataSize;
    std::memcpy(&header, stored.bytes, sizeof header);
    if (!IsRecordsOwnHeader(last, header))
        return dataSize;
    stored = dataBlock.Take(dataFile, dataPosition, tail, static_cast<std::size_t>(dataSize - tail),
                            failed);
    if (failed || static_cast<std::int64_t>(stored.size) != dataSize - tail ||
        !IsOneCutOffSave(stored.bytes, dataSize - tail))
        return dataSize;
    for (std::int64_t at = 0; at + kIndexRecordLength < end; at += kIndexRecordLength) {
        stored = indexBlock.Take(indexFile, indexPosition, at, kIndexRecordLength, failed);
        if (failed || stored.size != kIndexRecordLength)
            return dataSize;
        IndexRecord record{};
        std::memcpy(&record, stored.bytes, sizeof record);
        if (ReachesInto(record, tail, dataSize))
            return dataSize;
    }
    dataPosition = -1;
    dataBlock.Forget();
    if (!CutDiskFile(dataFile, tail) || StreamSize(dataFile) != tail)
        return -1;
    return tail;
}

std::int64_t TWMain::EndOfWholeRecords(std::int64_t size, bool& failed)
{
    size -= size % kIndexRecordLength;
    // A torn write can keep a later sector without an earlier one: what it
    // left out reads as zeros. A record of zeros, or one whose start (its
    // weekday, a text) is zero, was never written whole by the program.
    while (size >= kIndexRecordLength) {
        const ReadAheadBlock::Span record = indexBlock.Take(
            indexFile, indexPosition, size - kIndexRecordLength, kIndexRecordLength, failed);
        if (failed || record.size != kIndexRecordLength || record.bytes[0] != 0)
            break;
        size -= kIndexRecordLength;
    }
    return size;
}

void TWMain::NoteReadFailure(const char* fileName, bool failedBefore)
{
    if (!readFailed || failedBefore || readFailedFile)
        return;
    readFailedFile = fileName;
    // The Windows runtime can refuse a read without setting errno.
    readFailedError = errno != 0 ? errno : EIO;
}

void TWMain::ForgetReadAhead()
{
    dataBlock.Forget();
    indexBlock.Forget();
    dataPosition = indexPosition = -1;
}

void TWMain::FindStoredEntry(std::int32_t offset, const IndexRecord& lengths, EntryHeader& header,
                             const char*& text, std::size_t& textBytes)
{
    if (sealed.IsSealed()) {
        const std::size_t frameLength = SealedDiary::FrameLength(lengths);
        ReadAheadBlock::Span stored{nullptr, 0};
        if (frameLength > 0) {
            const bool failedBefore = readFailed;
            stored = dataBlock.Take(dataFile, dataPosition, offset, frameLength, readFailed);
            NoteReadFailure(kDataFile, failedBefore);
        }
        // A frame that does not open is a damaged entry: a header of zeros, no text.
        if (!sealed.Open(lengths, stored.bytes, stored.size, header, text, textBytes))
            text = entryText;
        return;
    }
    const auto headerBytes = static_cast<std::size_t>(HeaderBytesRead(lengths));
    const auto wanted = static_cast<std::size_t>(TextBytesAsked(lengths));
    // The text always starts right after a full-sized header, whatever the
    // record says the header holds; a short file gives what it has.
    const bool failedBefore = readFailed;
    const ReadAheadBlock::Span stored =
        dataBlock.Take(dataFile, dataPosition, offset, kHeaderLength + wanted, readFailed);
    NoteReadFailure(kDataFile, failedBefore);
    if (stored.size >= kHeaderLength && headerBytes == kHeaderLength) {
        std::memcpy(&header, stored.bytes, kHeaderLength);  // the usual record, copied inline
    } else {
        header = EntryHeader{};
        if (stored.size > 0)
            std::memcpy(&header, stored.bytes, std::min(stored.size, headerBytes));
    }
    textBytes = stored.size > kHeaderLength ? stored.size - kHeaderLength : 0;
    text = textBytes > 0 ? stored.bytes + kHeaderLength : entryText;
}

void TWMain::LoadFrom(std::int32_t offset, const IndexRecord& lengths)
{
    const char* text;
    std::size_t textBytes;
    FindStoredEntry(offset, lengths, currentHeader, text, textBytes);
    EndDateTextsInMemory(currentHeader.date);
    // One pass from the read-ahead block into entryText.
    if (textBytes > 0) {
        if (currentHeader.scrambled == 1)
            ScrambleCopy(entryText, text, textBytes);
        else
            CopyBytes(entryText, text, textBytes);
    }
    entryText[textBytes] = '\0';
    loadedTextBytes = static_cast<std::int32_t>(textBytes);
    currentHeader.scrambled = 0;
}

int TWMain::LoadEntry(std::int32_t offset)
{
    if (offset == -1)
        return -1;
    if (CanLoad(offset))
        LoadFrom(offset, currentRecord);
    return 0;
}

IndexRecord TWMain::RecordAt(std::int32_t position)
{
    ReadAheadBlock::Span stored{nullptr, 0};
    if (indexFile) {
        const bool failedBefore = readFailed;
        stored =
            indexBlock.Take(indexFile, indexPosition, position, kIndexRecordLength, readFailed);
        NoteReadFailure(kIndexFile, failedBefore);
    }
    IndexRecord record{};
    if (stored.size == kIndexRecordLength)
        std::memcpy(&record, stored.bytes, sizeof record);
    else
        record.offset = -1;  // a record cut short by the end of the file points nowhere
    if (sealed.IsSealed())
        SealedDiary::MarkIfMisplaced(record, position);
    return record;
}

void TWMain::ReadIndexRecordAt(std::int32_t position) { currentRecord = RecordAt(position); }

int TWMain::First()
{
    readFailed = false;
    foundPending = false;
    if (!indexFile) {
        indexSize = 0;
        return 1;
    }
    ForgetReadAhead();
    // A sealed diary without its key shows nothing of itself.
    if (sealed.IsSealed() && sealed.Current() != SealedDiary::State::Open) {
        indexSize = 0;
        return 1;
    }
    std::int64_t size = StreamSize(indexFile);
    if (size < 0) {
        readFailed = true;
        NoteReadFailure(kIndexFile, false);
    }
    // Whole records only: a record torn by a kill, a full disk or a power cut is
    // no entry, and stepping onto it would show the one before twice.
    size = std::clamp<std::int64_t>(size, 0, INT32_MAX - INT32_MAX % kIndexRecordLength);
    const bool failedBefore = readFailed;
    indexSize = static_cast<std::int32_t>(EndOfWholeRecords(size, readFailed));
    NoteReadFailure(kIndexFile, failedBefore);
    if (indexSize <= 0)
        return 1;

    cursorPos = 0;
    ReadIndexRecordAt(cursorPos);
    LoadEntry(currentRecord.offset);
    return 0;
}

int TWMain::AtLast()
{
    return static_cast<std::int64_t>(cursorPos) >=
                   static_cast<std::int64_t>(indexSize) - kIndexRecordLength
               ? 1
               : 0;
}

bool TWMain::MoveCursor(bool forward)
{
    if (forward ? AtLast() == 1 : cursorPos <= 0)
        return false;
    cursorPos += forward ? kIndexRecordLength : -kIndexRecordLength;
    ReadIndexRecordAt(cursorPos);
    return true;
}

int TWMain::Next()
{
    if (!MoveCursor(true))
        return 1;
    foundPending = false;
    LoadEntry(currentRecord.offset);
    return 0;
}

int TWMain::Previous()
{
    if (!MoveCursor(false))
        return 1;
    foundPending = false;
    LoadEntry(currentRecord.offset);
    return 0;
}

int TWMain::SkipTo(std::int32_t position)
{
    const std::int64_t from = cursorPos;
    const std::int64_t stop =
        std::min<std::int64_t>(position, std::int64_t{indexSize} - kIndexRecordLength);
    if (from >= stop)
        return 1;
    const std::int64_t steps = (stop - from + kIndexRecordLength - 1) / kIndexRecordLength;
    const auto target = static_cast<std::int32_t>(from + steps * kIndexRecordLength);
    foundPending = false;
    cursorPos = target;
    ReadIndexRecordAt(target);
    if (!dataFile)
        return 0;  // no step could have loaded anything
    // A step onto a record that points nowhere keeps the entry loaded before:
    // the walk would have left the last entry on its way that loads.
    IndexRecord record = currentRecord;
    for (std::int32_t at = target;;) {
        if (CanLoad(record.offset)) {
            LoadFrom(record.offset, record);
            break;
        }
        at -= kIndexRecordLength;
        if (at <= from)
            break;
        record = RecordAt(at);
    }
    return 0;
}

int TWMain::Last() { return SkipTo(INT32_MAX); }

TWMain::FindOutcome TWMain::FindStep(bool forward, StoredEntry& entry)
{
    if (!MoveCursor(forward)) {
        LoadFoundEntry();
        return FindOutcome::DiaryEnd;
    }
    if (!CanLoad(currentRecord.offset)) {
        LoadFoundEntry();
        return FindOutcome::NoEntryThere;
    }
    FindStoredEntry(currentRecord.offset, currentRecord, entry.header, entry.text, entry.textBytes);
    entry.heldEnd = dataBlock.HeldEndFrom(entry.text);
    entry.heldFilling = entry.heldEnd ? dataBlock.Filling() : 0;
    foundRecord = currentRecord;
    foundPending = true;
    return FindOutcome::Found;
}

void TWMain::LoadFoundEntry()
{
    if (!foundPending)
        return;
    foundPending = false;
    LoadFrom(foundRecord.offset, foundRecord);
}

std::int32_t LoadedTextLength()
{
    return ClampLength(theDiary.currentHeader.textLength, kMaxReadText);
}

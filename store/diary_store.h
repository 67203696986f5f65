// TWMain, the diary store: both diary files, one cursor over the index, and
// the process-wide buffers holding the entry under the cursor.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "diary_format.h"
#include "read_ahead_block.h"
#include "sealed_diary.h"
#include "stream_buffer.h"

class TWMain {
public:
    // Opens (and so creates) both diary files in the current folder.
    TWMain();
    // Opens nothing: for a process that opens a diary only where one already
    // is, with Reopen.
    struct LeaveFilesClosed {};
    explicit TWMain(LeaveFilesClosed);
    ~TWMain();
    TWMain(const TWMain&) = delete;
    TWMain& operator=(const TWMain&) = delete;

    void StampNow();
    // Holds the save lock (store/diary_lock.h) from the entry's offset to its
    // index record on the disk.
    int AppendEntry();
    int AppendIndex(std::int32_t offset);  // within AppendEntry's lock
    int LoadEntry(std::int32_t offset);
    int First();
    int Next();
    int Previous();
    int AtLast();
    // The state that Next, called until the cursor stands on `position` (an
    // offset in the index) or on the last record, would leave, reached with
    // the reads of one step: the entry the walk would have loaded last is
    // loaded. Answers 1, changing nothing, when the cursor stands there already.
    int SkipTo(std::int32_t position);
    // ">>": SkipTo the last record.
    int Last();
    // Closes both diary files before the process ends, for a caller that must
    // leave them to another (the tool, a test); the store then reads as empty.
    void CloseFiles();
    // Closes both files and opens them again, with everything else as a newly
    // constructed store has it: for files changed behind the store's back.
    // (A member added to the class is put back there too.)
    void Reopen();
    // Whether both diary names lead to files and either is another file than
    // the one held open: a sync service renamed a newer diary over them.
    // Cheap (a look at each file's identity), for a check on a timer.
    bool FilesReplaced() const;
    // When FilesReplaced: opens the files at the diary's names in place of the
    // held ones, with the cursor on the same record of the new index (or its
    // last, when it is shorter) and that entry loaded, as if the files had
    // always been these. Answers whether it did.
    bool TakeReplacedFiles();
    // Tells one opening of the diary files from every other in this process:
    // a closed file's identity may be given to a new file.
    std::uint64_t Opening() const { return opening; }
    // Whether the open files are a sealed diary (docs/sealed.md), and whether
    // the key in use (UseDiaryKey) opens it: a sealed diary without its key
    // reads as empty and takes no entry.
    SealedDiary::State Sealing() const { return sealed.Current(); }

    // Settings file operations (settings/settings_file.cpp).
    void LoadSettings();
    int SaveSettings();  // 0 when the whole record reached the file

    std::FILE* dataFile = nullptr;
    std::FILE* indexFile = nullptr;
    void* dialogFont = nullptr;  // HFONT in the Windows build
    IndexRecord currentRecord{};
    EntryHeader currentHeader{};
    // Bytes of text the last load put into entryText (its zero follows them).
    std::int32_t loadedTextBytes = 0;
    // A seek or read of either file failed since the last First (the end of a
    // file is no failure). The cursor moves as it would have; what the failed
    // read should have brought is missing or partial.
    bool readFailed = false;
    // The first failed read since the files were opened (First keeps it): the
    // file's name and the system's error number; null while none failed.
    const char* readFailedFile = nullptr;
    int readFailedError = 0;

    // An entry as the data file holds it, its text still scrambled when the
    // header says so; valid until the next cursor step.
    struct StoredEntry {
        EntryHeader header;
        const char* text;
        std::size_t textBytes;
        // Where the file's bytes held in memory from `text` on end (past the
        // text, into the entries after it), and which filling of the
        // read-ahead block holds them; both 0 when only the text is at hand.
        const char* heldEnd;
        std::uint64_t heldFilling;
    };
    // For the search: one step like Next (forward) or Previous (backward) that
    // only finds the entry it reaches, without loading it into the buffers.
    // At the diary's end and on a record that points at no entry, the buffers
    // are as plain steps would have left them; on Found `entry` is set.
    // LoadFoundEntry then loads it.
    enum class FindOutcome { Found, DiaryEnd, NoEntryThere };
    FindOutcome FindStep(bool forward, StoredEntry& entry);
    void LoadFoundEntry();

private:
    void OpenFiles();
    void RecogniseSealing();
    // Within AppendEntry's lock: the sealed entry's frame at `offset`, then its record.
    int AppendSealed(std::int64_t offset);
    // Cuts the index back to its whole records and appends currentRecord.
    int WriteIndexRecord();
    // Reopen for the files alone: the entry being saved and the dialog font stay.
    void ReopenFiles();
    // Whether both open files are still the ones at the diary's names.
    bool FilesAtTheirNames() const;
    // Within the save lock: cuts the data file (of `dataSize` bytes) back to
    // the end of the last indexed entry when what lies behind it is what a
    // save cut off before its record leaves (store/unindexed_tail.h); answers
    // the data file's size then, -1 when the cut failed.
    std::int64_t CutAwayUnindexedTail(std::int64_t dataSize);
    bool MoveCursor(bool forward);  // false at the diary's end, nothing moved
    void ReadIndexRecordAt(std::int32_t position);
    IndexRecord RecordAt(std::int32_t position);
    // Copies the entry's header into `header` (once: the walk's hottest copy)
    // and points `text` at its stored text.
    void FindStoredEntry(std::int32_t offset, const IndexRecord& lengths, EntryHeader& header,
                         const char*& text, std::size_t& textBytes);
    void LoadFrom(std::int32_t offset, const IndexRecord& lengths);
    bool CanLoad(std::int32_t offset) const { return dataFile && offset >= 0; }
    void ForgetReadAhead();
    // Where the index's records end before `size`: without a record cut short
    // and without records at the end that start with a zero byte, as records of
    // zeros do (both torn writes). Sets `failed`
    // when a read fails; the records from there on are kept.
    std::int64_t EndOfWholeRecords(std::int64_t size, bool& failed);
    // Keeps the file and errno of a read that has just set readFailed, if the first.
    void NoteReadFailure(const char* fileName, bool failedBefore);

    std::uint64_t opening = 0;
    bool holdsOpenLock = false;  // the shared open lock on dataFile
    bool dataReadOnly = false;   // opened for reading only: no saves
    bool indexReadOnly = false;
    bool namesOnDisk = false;  // the folder was flushed since the files were opened

    // Stream buffers of our own; they outlive the streams (members go after the destructor's
    // fclose).
    AlignedBlock dataBuffer;
    AlignedBlock indexBuffer;

    // Where each stream stands after our own reads, or -1 when unknown:
    // a sequential walk then needs no seek, which would drop the stream's buffer.
    std::int64_t dataPosition = -1;
    std::int64_t indexPosition = -1;

    // Bounded windows of the two files: a walk then costs no stream call per
    // entry. Emptied by First and by every append.
    static constexpr std::size_t kIndexBlockBytes = 16 * kPageBytes;
    ReadAheadBlock indexBlock{kIndexBlockBytes, kIndexRecordLength};
    ReadAheadBlock dataBlock{kStreamBufferBytes, kLongestEntryFrame};

    SealedDiary sealed;
    std::vector<unsigned char> frame;  // the sealed entry an append writes

    // The entry FindStep reached last and did not load: a plain step would have.
    IndexRecord foundRecord{};
    bool foundPending = false;
};

extern TWMain theDiary;  // defined beside the application object, which follows it

extern char entryText[4096];
extern std::int32_t indexSize;
extern std::int32_t cursorPos;
extern char dateLine[40];
extern char timeLine[40];

// Shared flags (docs/design.md says who sets and reads them).
extern std::int32_t graphDirty;  // 1: recompute the mood statistics at the next paint
extern std::int32_t graphOpen;   // 1 while the mood graph window exists

// Releases the dialog font (DeleteObject on Windows, nothing elsewhere).
void ReleaseDialogFont(void* font);

// Length to take from entryText for the loaded entry's header textLength,
// kept inside the buffer whatever a damaged file says.
std::int32_t LoadedTextLength();

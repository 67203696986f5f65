// TWMain, the diary store: both diary files, one cursor over the index, and
// the process-wide buffers holding the entry under the cursor.
#pragma once

#include <cstdint>
#include <cstdio>

#include "diary_format.h"

class TWMain {
public:
    TWMain();
    ~TWMain();
    TWMain(const TWMain&) = delete;
    TWMain& operator=(const TWMain&) = delete;

    void StampNow();
    int AppendEntry();
    int AppendIndex(std::int32_t offset);
    int LoadEntry(std::int32_t offset);
    int First();
    int Next();
    int Previous();
    int AtLast();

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
    bool readFailed = false;

private:
    void ReadIndexRecordAt(std::int32_t position);
    bool SeekData(long position);
    bool SeekIndex(long position);

    // Where each stream stands after our own reads, or -1 when unknown:
    // a sequential walk then needs no seek, which would drop the stream's buffer.
    long dataPosition = -1;
    long indexPosition = -1;

    // Index records read ahead in one block: a walk then costs one stream call
    // per entry instead of two. Emptied by First and by every append.
    static constexpr std::int32_t kIndexBlockRecords = 2048;
    unsigned char indexBlock[kIndexBlockRecords * kIndexRecordLength];
    long blockStart = 0;
    long blockEnd = 0;  // complete records only
    bool FillIndexBlock(std::int32_t position);
};

extern TWMain theDiary;  // defined beside the application object, which follows it

extern char entryText[4096];
extern std::int32_t indexSize;
extern std::int32_t cursorPos;
extern char dateLine[40];
extern char timeLine[40];

// Shared flags (see the overview of the globals in the README).
extern std::int32_t graphDirty;  // 1: recompute the mood statistics at the next paint
extern std::int32_t graphOpen;   // 1 while the mood graph window exists

// Releases the dialog font (DeleteObject on Windows, nothing elsewhere).
void ReleaseDialogFont(void* font);

// Length to take from entryText for the loaded entry's header textLength,
// kept inside the buffer whatever a damaged file says.
std::int32_t LoadedTextLength();

// A consistent copy of the diary of the current folder, taken while the
// program may be appending to it. The live files are only read.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "tool/backup/backup_layout.h"
#include "tool/inspect/diary_files.h"

// What a snapshot holds, taken without copying anything: the index's bytes
// and the settings (small, read at once) and how much of the data file
// belongs to it, which the data file (only ever appended to) keeps as it is.
struct Snapshot {
    FileHandle data;  // the live data file, read up to dataSize
    std::int64_t dataSize = 0;
    std::vector<unsigned char> index;
    bool indexMissing = false;
    std::vector<unsigned char> settings;
    bool settingsMissing = true;
    // A sealed diary's key file, which a backup always holds: without it the
    // copy could never be opened.
    bool sealed = false;
    std::string keyFile;

    // The prefix of the live files the snapshot is made of, for check.
    DiaryPrefix Prefix() const
    {
        DiaryPrefix prefix;
        prefix.dataSize = dataSize;
        prefix.indexSize = static_cast<std::int64_t>(index.size());
        return prefix;
    }
};

// Takes the snapshot of the diary of the current folder (see TakeSnapshot).
// Answers an empty text or why it cannot be taken.
std::string PlanSnapshot(bool asItIs, Snapshot& snapshot);

// Copies TARNWLI.DAT, TARNWLE.DAT, TARNWL.CFG (when there is one) and a
// sealed diary's TARNWLK.DAT into
// `folder`, flushed to the disk when asked. Unless `asItIs`, the copy holds
// exactly what the program would show at one moment: whole index records
// whose entries lie inside the copied data, and the data up to the end of the
// last of them. Answers an empty text or why the copy failed; `files` then
// has each copied file's size and SHA-256.
std::string TakeSnapshot(const std::filesystem::path& folder, bool asItIs, bool flushToDisk,
                         std::vector<ManifestFile>& files);

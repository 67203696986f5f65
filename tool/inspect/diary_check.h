// `check`: everything in the two diary files and the settings file that is not
// as the program writes them, with byte offsets.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "tool/inspect/diary_files.h"
#include "tool/outcome/exit_status.h"

struct CheckReport {
    std::string error;         // the files cannot be read; nothing else is valid then
    std::int64_t entries = 0;  // whole entries found in the data file
    // One line a problem, at most the first 100 of each kind, then how many
    // more of each kind there are.
    std::vector<std::string> problems;
    std::int64_t problemCount = 0;
    // What is not as the program writes it but loses nothing and needs no
    // repair (bytes a save cut short left after the last entry).
    std::vector<std::string> notes;
    bool sealed = false;         // the diary is a sealed one
    bool authenticated = false;  // and every entry was opened with its key
    bool stopped = false;        // the stop flag turned true midway (`error` says so too)

    // "1,234 entries, no problems" or "1,234 entries, 3 problems".
    std::string Summary() const;
    ExitStatus Status() const
    {
        return stopped             ? ExitStatus::Interrupted
               : !error.empty()    ? ExitStatus::CannotRun
               : problemCount == 0 ? ExitStatus::Sound
                                   : ExitStatus::Problems;
    }
};

// Checks the diary of the current folder (its first bytes only, when given); a
// sealed one without its key, or with the key in use (UseDiaryKey). When
// `stop` is given and turns true, the check ends `stopped` at its next
// thousand records or so.
CheckReport CheckDiary(const DiaryPrefix& prefix = {}, const std::atomic<bool>* stop = nullptr);
// Checks a diary already read (LoadStreamedDiary); `settingsSize` -1 when
// there is no settings file.
CheckReport CheckLoadedDiary(const LoadedDiary& diary, std::int64_t settingsSize,
                             const std::atomic<bool>* stop = nullptr);

// The report of a check stopped midway.
CheckReport StoppedCheck();

class ProblemList;
// The size of the current folder's settings file, -1 when there is none.
std::int64_t SettingsFileSize();
// A settings file of `size` bytes (-1: none) that is not the program's 49.
void CheckSettingsSize(std::int64_t size, ProblemList& problems);

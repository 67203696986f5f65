// What the fuzz target expects of the store: the two files' bytes as they must
// be, and the cursor as the rules move it. Every check traps on a difference.
#pragma once

#include <cstdint>
#include <ctime>
#include <string>

#include "store/diary_format.h"

// Off while an injected disk fault may fire: the operations still run (the
// condition is always evaluated), only their answers are not held to the model.
extern bool fuzzChecksOn;

#define FUZZ_CHECK(condition)             \
    do {                                  \
        if (!(condition) && fuzzChecksOn) \
            __builtin_trap();             \
    } while (0)

struct DiaryModel {
    std::string data;           // TARNWLE.DAT
    std::string index;          // TARNWLI.DAT
    std::int32_t records = 0;   // whole records at the last First
    std::int32_t position = 0;  // cursor, in records

    // The cursor operations: what they must answer, with the model moved.
    int First();
    int Next();
    int Previous();

    // The bytes an append of `text` (plain) with `mood` at `when` (UTC) adds to both files.
    void Append(const std::string& text, Mood mood, std::time_t when);
    // What a save first cuts from the data file: the bytes a save cut off
    // before its record left behind the last indexed entry.
    void CutUnindexedTail();

    // After a cursor operation that answered 0: the store holds the record under
    // the cursor and, when it points at a whole header, that entry's text.
    void CheckLoaded() const;
    // Both files as the disk holds them are byte for byte the model's.
    void CheckFiles(const std::string& dataOnDisk, const std::string& indexOnDisk) const;
};

// The loaded entry of the store as the export formats and the statistics name it.
#pragma once

#include <string>
#include <type_traits>

#include "store/diary_store.h"
#include "tool/inspect/diary_scan.h"

// Calls `visit` once for every entry, oldest first, with the store's cursor on
// it; stops at the first failed read (DiaryReadFailure then says which), since
// every entry loaded from then on would be blank or cut, and after a visit
// that answers false (one that answers at all).
template <class Visit>
void ForEachEntry(Visit visit)
{
    if (theDiary.First() != 0)
        return;
    do {
        if (theDiary.readFailed)
            return;
        if constexpr (std::is_same_v<decltype(visit()), bool>) {
            if (!visit())
                return;
        } else {
            visit();
        }
    } while (theDiary.Next() == 0);
}

// "TARNWLE.DAT: cannot be read (Input/output error)" when a read of either
// diary file failed since the store opened them (an entry would then be missing
// or blank), otherwise an empty text.
std::string DiaryReadFailure();

// 1998-01-02, or the stored texts as they stand when they are not a date.
std::string IsoDate(const EntryDate& date);
// 14:03:05
std::string TimeText(const EntryHeader& header);
// The colour of a mood's face as SVG writes it ("#ffff00"); red for a mood without one.
std::string MoodSvgColour(Mood mood);
constexpr const char* kNoFaceSvgColour = "#ff0000";
// The loaded entry's text in UTF-8.
std::string LoadedTextUtf8();

// Entries added to the sealed diary of the current folder all at once (import
// --into a sealed diary): each sealed as the program saves one, the diary held
// as seal holds it, and the new files put in place in one step
// (store/diary_swap.h), so a cut at any moment leaves the diary as it was or
// with every entry added.
#pragma once

#include <string>
#include <vector>

#include "sealed/diary_key.h"
#include "store/diary_format.h"
#include "tool/outcome/engine_report.h"

struct PlainEntry {
    EntryHeader header;  // as the program saves it, its text not scrambled
    std::string text;
};

// Sound, or CannotRun (nothing changed) with why.
EngineReport AppendSealedEntriesHere(const DiaryKey& key, const std::vector<PlainEntry>& entries);

#include "tests/support/shown_entries.h"

#include <algorithm>

#include "store/diary_store.h"
#include "store/record_reach.h"

std::vector<ShownEntry> WalkShownEntries(std::int64_t dataSize)
{
    std::vector<ShownEntry> shown;
    if (theDiary.First() != 0)
        return shown;
    do {
        if (!ShownByTheProgram(theDiary.currentRecord, dataSize))
            continue;
        const EntryHeader& header = theDiary.currentHeader;
        shown.push_back(
            {theDiary.currentRecord.offset,
             std::string(reinterpret_cast<const char*>(&header), sizeof header),
             std::string(entryText, static_cast<std::size_t>(theDiary.loadedTextBytes))});
    } while (theDiary.Next() == 0);
    return shown;
}

bool KeepsInOrder(const std::vector<ShownEntry>& before, const std::vector<ShownEntry>& after,
                  std::string& missing)
{
    auto next = after.begin();
    for (const ShownEntry& entry : before) {
        next = std::find(next, after.end(), entry);
        if (next == after.end()) {
            missing = "the entry at byte " + std::to_string(entry.offset) + " (text \"" +
                      entry.text.substr(0, 40) + "\")";
            return false;
        }
        ++next;
    }
    return true;
}

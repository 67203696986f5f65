// Which records the program shows show no entry of their own: a second
// record at an earlier record's offset, a record whose offset lies inside
// another whole entry, and one pointing at bytes that hold neither the entry
// mark nor a date. In a diary that is only ever appended to, such a record
// shows garbage for good; repair drops them and check says so. A real entry
// with a damaged header keeps its record: its mark or its date is still there.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tool/inspect/diary_files.h"

class OwnEntries {
public:
    explicit OwnEntries(const LoadedDiary& diary);

    // For record `number` (from 0) of a pass over the index in order, one the
    // program shows: empty when it shows an entry of its own, otherwise why
    // not, with the offsets. Restart before each pass.
    std::string WhyNotOwn(std::int64_t number, const IndexRecord& record);
    void Restart();

private:
    const LoadedDiary& diary;
    // For each of diary.knownStarts, the first record of this pass at it; -1: none yet.
    std::vector<std::int64_t> firstRecordAt;
};

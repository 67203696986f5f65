// What repair must keep of a walk of the program: every entry it showed for a
// record that shows an entry of its own. Not one of them: a second record at
// an earlier one's offset, one at bytes with neither the entry mark nor a
// date, and one with only one of the two inside another whole entry.
#pragma once

#include <string>
#include <vector>

#include "tests/support/shown_entries.h"

// `shown` as WalkShownEntries gave it over the data file at `dataFile`.
std::vector<ShownEntry> WithAnEntryOfTheirOwn(const std::vector<ShownEntry>& shown,
                                              const std::string& dataFile);

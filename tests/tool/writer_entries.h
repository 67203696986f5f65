// Entries that say who wrote them: diary_writer processes append them at the
// same time, and the diary is then checked for every one they were told about.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "store/diary_format.h"

// Entry `serial` of writer `tag`: both in its first words, then a length that
// varies up to a whole entry, so that entries cross every block boundary.
std::string WriterText(const std::string& tag, int serial);
Mood WriterMood(int serial);

// The serials a writer printed, one a line, as each append returned success.
std::vector<int> AcknowledgedSerials(const std::string& printed);

// Walks the diary of the current folder: every entry must be one a writer
// made, whole, with its own date in its record, and each acknowledged one
// there exactly once. Answers an empty text, or what is wrong.
std::string FindLostOrMixedEntries(const std::map<std::string, std::vector<int>>& acknowledged);

// Text search over the diary, entry by entry from the cursor, as the Read dialog
// searches: the first entry tested is the neighbour of the current one.
#pragma once

enum class SearchDirection { Forward, Backward };

// Moves the cursor with Next (forward) or Previous (backward) until an entry's text
// holds `wanted` (found as strstr finds it, up to the text's first zero byte).
// Answers 0 with that entry loaded, or 1 with the cursor at the diary's end.
int SearchEntries(const char* wanted, SearchDirection direction);

// At start: the conflict copies a sync service left beside the diary, offered
// for the same merge as the tool's, before anything reads the diary.
#pragma once

// Asks "Merge" or "Not now" when copies are there; finishes a merge that a
// kill stopped without asking. Closes and reopens the store around a merge.
void OfferToMergeConflictCopies();

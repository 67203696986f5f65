// Diary files replaced together (seal and unseal change the data file, the
// index and the key file at once) so that a cut at any moment leaves the old
// diary whole or the new one: every new file is written beside its target as
// NAME.NEW and flushed; then the swap file, TARNWL.SWP, takes its place in
// one step. From that moment the change is made, and whoever opens the diary
// next (the store, the tool) finishes it: each NAME.NEW renamed over NAME,
// each name listed as removed removed, then the swap file removed. Without a
// swap file, NAME.NEW files are the leftovers of a change that never was.
#pragma once

#include <string>
#include <vector>

constexpr const char* kSwapFileName = "TARNWL.SWP";

// NAME.NEW, where a swap's new file for `name` is written.
std::string SwapNewName(const char* name);

// Puts the swap file in place: `replaced` each come from NAME.NEW, `removed`
// go. False when it could not be written (nothing changed then).
bool CommitDiarySwap(const std::vector<std::string>& replaced,
                     const std::vector<std::string>& removed);

bool DiarySwapPending();

// Finishes a committed swap. False when a step failed or the swap file is not
// one we write: it then stays for the next opening to try again.
bool FinishDiarySwap();

// Removes the NAME.NEW files no swap file names (only with the diary held by a DiaryReplacement).
void RemoveUncommittedSwapFiles();

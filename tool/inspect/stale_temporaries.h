// What a run that was cut off (a kill, a power cut) leaves in the diary's
// folder: the tool's own temporary files and work folders, known by their
// names alone. Check names them; backup and repair --write remove them while
// nothing holds the diary open.
#pragma once

#include <string>
#include <vector>

// Whether `name` is `stem`, then the 16 hex digits of a random name, then `suffix`.
bool IsStemRandomAndSuffix(const std::string& name, const std::string& stem,
                           const std::string& suffix);

// The names in the current folder that are temporaries of ours, sorted.
std::vector<std::string> StaleTemporaries();

// "TARNWL.CFG.0123456789abcdef.tmp: a temporary file ...", check's line for one.
std::string StaleTemporaryNote(const std::string& name);

// Removes them, unless a store has the diary open or is saving (its own may
// still be in use); answers the names removed.
std::vector<std::string> RemoveStaleTemporaries();

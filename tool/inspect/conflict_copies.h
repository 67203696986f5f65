// Copies of the diary files that a synced folder leaves beside them when two
// machines changed the diary apart ("TARNWLE (Robin's conflicted copy
// 2026-12-24).DAT", "TARNWLI-LAPTOP.DAT", "TARNWLE.sync-conflict-....DAT"):
// their entries are in neither of the diary's own files.
#pragma once

#include <string>
#include <vector>

// The names of such copies in the current folder, sorted.
std::vector<std::string> ConflictCopies();

// "NAME: a second copy of TARNWLE.DAT beside it (a synced folder's conflict
// copy?): the entries only it holds are not in the diary".
std::string ConflictCopyProblem(const std::string& name);

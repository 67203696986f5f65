// Copies of the diary's files that a synced folder leaves beside them when two
// machines changed the diary apart. Each service has its own shape, with the
// device's name (spaces and any letters), a date and a number in it:
//   Syncthing     TARNWLE.sync-conflict-20261224-101500-ABCDEFG.DAT
//   Dropbox       TARNWLE (Robin Smith's conflicted copy 2026-12-24).DAT,
//                 TARNWLE (Robin Smith's conflicted copy 2026-12-24) (1).DAT
//   OneDrive      TARNWLE-DESKTOP-7QK2M.DAT, TARNWLE-DESKTOP-7QK2M-2.DAT
//   Google Drive  TARNWLE (1).DAT, TARNWLE_conf(1).DAT, [Conflict] TARNWLE.DAT
// so a copy is any name that holds the file's base name and ends in its
// extension, other than the file's own name. Backups (.BAK) and new files
// (.tmp) end otherwise and are no copies.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

enum class CopiedFile { None, Data, Index, Settings };

// Which of the diary's files `name` is a conflict copy of.
CopiedFile ConflictCopyOf(const std::string& name);

// The diary file a copy of that kind stands for: "TARNWLE.DAT" and so on.
const char* CopiedFileName(CopiedFile kind);

// The plain files in `folder` that are conflict copies, sorted. Kept as paths:
// on Windows a name in letters beyond the code page survives no round trip
// through a narrow string.
std::vector<std::filesystem::path> ConflictCopies(const std::filesystem::path& folder = ".");

// "NAME: a second copy of TARNWLE.DAT beside it (a synced folder's conflict
// copy?): the entries only it holds are not in the diary; run \"merge\"".
std::string ConflictCopyProblem(const std::string& name);

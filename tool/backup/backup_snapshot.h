// A consistent copy of the diary of the current folder, taken while the
// program may be appending to it. The live files are only read.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "tool/backup/backup_layout.h"

// Copies TARNWLI.DAT, TARNWLE.DAT and TARNWL.CFG (when there is one) into
// `folder`, flushed to the disk when asked. Unless `asItIs`, the copy holds
// exactly what the program would show at one moment: whole index records
// whose entries lie inside the copied data, and the data up to the end of the
// last of them. Answers an empty text or why the copy failed; `files` then
// has each copied file's size and SHA-256.
std::string TakeSnapshot(const std::filesystem::path& folder, bool asItIs, bool flushToDisk,
                         std::vector<ManifestFile>& files);

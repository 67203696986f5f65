// `backup --keep N`: the oldest backups in DEST beyond the newest N removed,
// and nothing else. Only what this tool makes goes: an encrypted backup that is
// a plain file, or a real folder (never a link) that holds nothing but the
// files a backup writes. Anything else is left whole and said to be kept.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

// One line per old backup ("Removed the older backup ..." or "Kept the older
// backup ...: <why>"); or the one line of why DEST cannot be listed.
std::vector<std::string> RemoveOldBackups(const std::filesystem::path& destination, int keep);

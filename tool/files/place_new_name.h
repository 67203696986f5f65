// Renames that never replace: a backup or a restored diary file goes in under
// a name nothing holds yet, or not at all.
#pragma once

#include <filesystem>
#include <string>

// Renames the file or folder `from` to `to` in one step, failing when `to`
// exists; then flushes the folder's entries to the disk. Answers an empty
// text or why not.
std::string PlaceUnderNewName(const std::filesystem::path& from, const std::filesystem::path& to);

// Flushes a folder's entries (new names, renames) to the disk; nothing to do on Windows.
bool FlushFolder(const std::filesystem::path& folder);

// Puts the folder `from` in the place of the empty folder `to` in one step
// (on Windows: the empty folder goes first, and comes back when the move
// fails); fails when `to` is no longer empty. Then flushes the parent folder.
std::string PlaceOverEmptyFolder(const std::filesystem::path& from,
                                 const std::filesystem::path& to);

// "<target>.<16 random hex digits>.tmp": the name a file or folder is made
// under beside its final one (made exclusively by the caller).
std::string TemporaryNameBeside(const std::filesystem::path& target);

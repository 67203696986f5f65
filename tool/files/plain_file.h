// Files the tool reads are plain files: a folder, a FIFO, a device or a link to
// one is refused before any read (a FIFO or /dev/zero would never end).
#pragma once

#include <cstddef>
#include <cstdio>
#include <filesystem>
#include <string>

// What `name` is when it exists but is not a plain file ("a FIFO (named
// pipe)"); empty otherwise. Asks without opening: opening a FIFO waits for a writer.
std::string NotAPlainFile(const char* name);

// Opens a plain file for reading ("rb"), looked at again once open; nullptr
// with `refusal` set to what it is when it is no plain file, or with errno set.
std::FILE* OpenPlainFile(const char* name, std::string& refusal);

// The whole of a plain file of at most `limit` bytes into `text`. Answers an
// empty text or "<path>: <why not>".
std::string ReadSmallPlainFile(const std::filesystem::path& path, std::size_t limit,
                               std::string& text);

// Files written and read with their SHA-256 taken on the way, for the
// manifest of a backup and its check.
#pragma once

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>

#include "tool/backup/backup_layout.h"
#include "tool/age/crypto_primitives.h"
#include "store/file_handle.h"
#include "tool/inspect/diary_files.h"

// A new file (any old one of the name is replaced), written in large unbuffered pieces.
class HashedFileWriter {
public:
    explicit HashedFileWriter(const std::filesystem::path& path);
    // Empty when the file was created, otherwise why not.
    const std::string& OpenFailure() const { return failure; }
    bool Write(const void* bytes, std::size_t size);
    // Flushes (to the disk when asked) and closes. Answers an empty text or
    // what failed; `file` then has the name, size and SHA-256.
    std::string Close(bool flushToDisk, ManifestFile& file);

private:
    std::filesystem::path path;
    FileHandle out;
    Sha256 hash;
    std::uint64_t size = 0;
    int writeError = 0;
    std::string failure;
};

// Copies the first `size` bytes of `from` (which must hold them) into `to`.
std::string CopyHashed(std::FILE* from, std::int64_t size, const std::filesystem::path& to,
                       bool flushToDisk, ManifestFile& file);

// The size and SHA-256 of a file's bytes already in memory, under its name.
ManifestFile HashBytes(const std::string& name, const void* bytes, std::size_t size);

// The size and SHA-256 of a file as it is; answers an empty text or why it cannot be read.
std::string HashFile(const std::filesystem::path& path, ManifestFile& file);

// "TARNWLE.DAT: is a FIFO (named pipe), not a file a backup holds".
std::string NotPlainFailure(const std::filesystem::path& path, const std::string& kind);

// "<path>: cannot <what> (<the system's reason>)".
std::string PathFailure(const std::filesystem::path& path, const char* what, int error);

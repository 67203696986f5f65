// The one owner of an open stream: closed when it goes out of scope, or by
// CloseFile where the close's answer matters (a written file's last bytes).
#pragma once

#include <cstdio>
#include <memory>
#include <string>

#include "store/system_seams.h"

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};
using FileHandle = std::unique_ptr<std::FILE, FileCloser>;

// Opens `name` as fopen does, through the disk seam (OpenDiskFile), so that a
// simulated or failing disk beneath sees it too.
inline FileHandle OpenFile(const std::string& name, const char* mode)
{
    return FileHandle(OpenDiskFile(name.c_str(), mode));
}

// Closes the stream now; answers whether everything written reached the file.
inline bool CloseFile(FileHandle& file)
{
    std::FILE* open = file.release();
    return open != nullptr && std::fclose(open) == 0;
}

// What an interrupted run leaves behind: nothing. Ctrl-C, SIGINT and SIGTERM
// (the console's Ctrl-C and Ctrl-Break on Windows) remove every temporary file
// and folder of the tool's that is still there, then end the run as the
// signal would have.
#pragma once

#include <filesystem>

// Installs the handlers, and has every new file made beside another one (the
// store's CreateBesideDiskFile, for settings, exports and imports) removed
// by them until it is renamed into place or removed.
void RemoveTemporariesOnInterrupt();

// A temporary file, or a folder and the diary's and backup's files in it (a
// backup's or a restore's work), removed when the run is interrupted while it
// lives. Folders inside folders: the inner one made last.
class RemovedOnInterrupt {
public:
    RemovedOnInterrupt(const std::filesystem::path& path, bool folder);
    ~RemovedOnInterrupt();
    RemovedOnInterrupt(const RemovedOnInterrupt&) = delete;
    RemovedOnInterrupt& operator=(const RemovedOnInterrupt&) = delete;

private:
    int slot;
};

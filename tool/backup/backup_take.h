// `backup`: a consistent, checked copy of the diary of the current folder in
// DEST, as a folder or, encrypted, as one .tar.age file.
#pragma once

#include <atomic>

#include <ctime>
#include <string>
#include <vector>

#include "tool/outcome/exit_status.h"
#include "tool/secrets/secret_text.h"

struct BackupRequest {
    std::string destination;
    int keep = 0;  // 0: keep every backup
    bool encrypt = false;
    int workFactor = 18;
    bool asItIs = false;  // --anyway
    std::time_t now = 0;
    // When set, the backup stops as soon as it turns true (a window's Cancel):
    // between its steps and between the blocks it copies, leaving nothing.
    const std::atomic<bool>* stop = nullptr;
};

struct BackupOutcome {
    // Sound: made; problems: the diary has problems, nothing made; or it cannot be done.
    ExitStatus status = ExitStatus::CannotRun;
    std::string made;                   // the path of the new backup
    std::string message;                // what to tell the user (the error when status is not 0)
    std::vector<std::string> removals;  // --keep: one line for each older backup
};

// Why the backup cannot be taken, asked before the passphrase is: DEST is no
// folder, the new backup's name is taken, or there is no diary here. Empty when
// it can.
std::string BackupCannotStart(const BackupRequest& request);

// The passphrase is wiped as soon as the key is derived from it.
BackupOutcome TakeBackup(const BackupRequest& request, SecretText& passphrase);

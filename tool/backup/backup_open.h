// `verify` and `restore`: a backup (a folder, or a .tar.age file) opened,
// every file checked against MANIFEST.txt and the diary inside checked.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "tool/outcome/exit_status.h"
#include "tool/secrets/secret_text.h"

struct OpenedBackup {
    // Sound: whole; problems: damaged; or it cannot be opened.
    ExitStatus status = ExitStatus::CannotRun;
    std::vector<std::string> lines;  // what to tell the user, one line each
    std::int64_t entries = 0;
};

// True when `backup` is a file (encrypted) rather than a folder: it needs a passphrase.
bool IsEncryptedBackup(const std::string& backup);

// The passphrase is wiped as soon as the key is derived from it. When `stop`
// is given and turns true (a window's Cancel), the work ends Interrupted at
// its next file or block, leaving nothing behind.
OpenedBackup VerifyBackup(const std::string& backup, SecretText& passphrase,
                          const std::atomic<bool>* stop = nullptr);

// Writes the backup's diary files into `folder` (made when missing), which
// must hold no diary, once the backup has passed the same checks as verify.
// Stopped, it makes no folder.
OpenedBackup RestoreBackup(const std::string& backup, const std::string& folder,
                           SecretText& passphrase, const std::atomic<bool>* stop = nullptr);

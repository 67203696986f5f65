// The work of the Copies page, as the tool's backup, verify and restore do it:
// the same engines and the same words, on a page's background thread.
#pragma once

#include <memory>
#include <string>

#include "desk/background_job.h"
#include "tool/secrets/secret_text.h"

struct BackupJob {
    std::string destination;
    bool encrypt = false;
    int keep = 0;  // 0: keep every backup
    int workFactor = 18;
    std::shared_ptr<SecretText> passphrase;  // wiped once the key is made
};

JobResult RunBackupJob(const BackupJob& job, JobProgress& progress);

struct OpenBackupJob {
    std::string backup;       // a backup folder or a .tar.age file
    std::string restoreInto;  // empty: verify only
    std::shared_ptr<SecretText> passphrase;
};

JobResult RunOpenBackupJob(const OpenBackupJob& job, JobProgress& progress);

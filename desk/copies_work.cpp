#include "desk/copies_work.h"

#include <ctime>

#include "desk/store_access.h"
#include "store/system_seams.h"
#include "tool/backup/backup_open.h"
#include "tool/backup/backup_take.h"

namespace {

JobResult Failed(std::string why)
{
    JobResult result;
    result.lines.push_back(std::move(why));
    return result;
}

}  // namespace

JobResult RunBackupJob(const BackupJob& job, JobProgress& progress)
{
    if (job.destination.empty())
        return Failed("Choose the folder the backup goes into.");
    BackupRequest request;
    request.destination = job.destination;
    request.encrypt = job.encrypt;
    request.keep = job.keep;
    request.workFactor = job.workFactor;
    request.now = CurrentTime();
    request.stop = &progress.CancelFlag();
    SecretText none;
    const StoreSession store;
    const BackupOutcome outcome = TakeBackup(request, job.passphrase ? *job.passphrase : none);
    if (outcome.status == ExitStatus::Interrupted) {
        JobResult result;
        result.cancelled = true;
        result.lines.push_back("The backup was cancelled: nothing was backed up.");
        return result;
    }
    if (outcome.status != ExitStatus::Sound)
        return Failed("Nothing was backed up: " + outcome.message);
    JobResult result;
    result.succeeded = true;
    result.lines.push_back("Backed up " + outcome.message + " to " + outcome.made);
    result.lines.insert(result.lines.end(), outcome.removals.begin(), outcome.removals.end());
    return result;
}

JobResult RunOpenBackupJob(const OpenBackupJob& job, JobProgress& progress)
{
    if (job.backup.empty())
        return Failed("Choose the backup: its folder, or its .tar.age file.");
    SecretText none;
    SecretText& passphrase = job.passphrase ? *job.passphrase : none;
    const StoreSession store;
    const std::atomic<bool>* stop = &progress.CancelFlag();
    const bool verifying = job.restoreInto.empty();
    const OpenedBackup opened = verifying
                                    ? VerifyBackup(job.backup, passphrase, stop)
                                    : RestoreBackup(job.backup, job.restoreInto, passphrase, stop);
    if (opened.status == ExitStatus::Interrupted) {
        JobResult result;
        result.cancelled = true;
        result.lines.push_back(verifying ? "The verify was cancelled: the backup was not checked "
                                           "to its end."
                                         : "The restore was cancelled: nothing was restored.");
        return result;
    }
    JobResult result;
    result.succeeded = opened.status == ExitStatus::Sound;
    result.lines = opened.lines;
    return result;
}

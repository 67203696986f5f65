#include "desk/sealing_work.h"

#include <string>

#include "desk/sealed_opening.h"
#include "desk/store_access.h"
#include "store/diary_store.h"
#include "store/sealed_diary.h"
#include "tool/entries/store_session.h"
#include "tool/sealing/diary_sealing.h"

namespace {

// The new key file opened with the passphrase it was just made with.
bool UseTheNewKey(const SecretText& passphrase)
{
    std::string keyFile;
    if (!ReadKeyFileHere(keyFile) || OpenKeyFile(keyFile, passphrase.Data(), passphrase.Size(),
                                                 DeskDiaryKey()) != KeyFileOutcome::Opened)
        return false;
    UseDiaryKey(&DeskDiaryKey());
    return true;
}

}  // namespace

JobResult RunSealingJob(const SealingJob& job, JobProgress& progress)
{
    const std::atomic<bool>* stop = &progress.CancelFlag();
    const StoreSession store;
    SecretText none;
    const SecretText& passphrase = job.passphrase ? *job.passphrase : none;
    SealingResult done;
    switch (job.step) {
    case SealingStep::Seal:
        done = SealDiaryHere(passphrase, job.parameters, stop);
        break;
    case SealingStep::Unseal:
        done = UnsealDiaryHere(passphrase, stop);
        break;
    case SealingStep::ChangePassphrase:
        done = ChangePassphraseHere(passphrase, job.newPassphrase ? *job.newPassphrase : none,
                                    job.parameters, stop);
        break;
    }
    JobResult result;
    if (done.status == ExitStatus::Interrupted) {
        result.cancelled = true;
        result.lines.push_back("Cancelled: the diary is as it was.");
        return result;
    }
    result.succeeded = done.status == ExitStatus::Sound;
    result.lines = done.lines;
    if (!done.problem.empty())
        result.lines.push_back(done.problem);
    if (result.succeeded && job.step == SealingStep::Seal && !UseTheNewKey(passphrase))
        result.lines.push_back(
            "The diary is sealed, but its new key could not be opened here: start the Desk "
            "again to read it.");
    if (result.succeeded && job.step == SealingStep::Unseal)
        UseDiaryKey(nullptr);
    return result;
}

bool DiaryHereIsSealed()
{
    const StoreSession store;
    return OpenStoreHere().empty() && theDiary.Sealing() != SealedDiary::State::Plain;
}

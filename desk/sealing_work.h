// The work of the Sealing page, as the tool's seal, unseal and passphrase do
// it: the same engines and words, on a page's background thread. After a seal
// the Desk reads on with the new key; after an unseal, with none.
#pragma once

#include <memory>

#include "desk/background_job.h"
#include "sealed/diary_key.h"
#include "tool/secrets/secret_text.h"

enum class SealingStep { Seal, Unseal, ChangePassphrase };

struct SealingJob {
    SealingStep step = SealingStep::Seal;
    std::shared_ptr<SecretText>
        passphrase;  // the new one (seal), the one (unseal), the old one (change)
    std::shared_ptr<SecretText> newPassphrase;  // change only
    KdfParameters parameters;                   // for a new key file
};

JobResult RunSealingJob(const SealingJob& job, JobProgress& progress);

// Whether the diary of the current folder is sealed.
bool DiaryHereIsSealed();

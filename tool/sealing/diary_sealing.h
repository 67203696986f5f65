// seal, unseal and passphrase: a plain diary turned into a sealed one and back,
// and a sealed diary's key wrapped under a new passphrase (docs/sealed.md).
// Each holds the diary as a replacing command does and changes it in one step
// (store/diary_swap.h), so a cut at any moment leaves the old diary or the new.
#pragma once

#include <atomic>
#include <string>

#include "sealed/diary_key.h"
#include "tool/outcome/engine_report.h"
#include "tool/secrets/secret_text.h"

// Sound with the line to say, or CannotRun (nothing changed) with why.
using SealingResult = EngineReport;

// Called between the steps (tests stop a run there, as a kill would).
using SealingStepHook = void (*)(const char* step);
void SetSealingStepHook(SealingStepHook hook);

// When `stop` is given and turns true (a window's Cancel), each ends
// Interrupted at its next entry or file, until the change is committed: the
// diary stays as it was and no new file is left.
SealingResult SealDiaryHere(const SecretText& passphrase, const KdfParameters& parameters,
                            const std::atomic<bool>* stop = nullptr);
SealingResult UnsealDiaryHere(const SecretText& passphrase,
                              const std::atomic<bool>* stop = nullptr);
SealingResult ChangePassphraseHere(const SecretText& oldPassphrase, const SecretText& newPassphrase,
                                   const KdfParameters& parameters,
                                   const std::atomic<bool>* stop = nullptr);

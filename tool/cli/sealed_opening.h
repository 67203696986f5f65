// A sealed diary opened for the commands that read it through the store
// (export, stats, find) and for merge, which opens and seals the copies' entries
// with the diary's key: its passphrase from --passphrase-file or the console.
#pragma once

#include <CLI/CLI.hpp>

#include <string>

#include "store/sealed_diary.h"
#include "tool/cli/tool_command.h"

// Whether `command` needs a sealed diary's key opened before it runs.
bool OpensSealedDiaryFirst(const std::string& command);
// Adds --passphrase-file to such a command.
void AddDiaryPassphraseOption(CLI::App& command, CommandLine& line);

// Opens the sealed diary's key for the store (UseDiaryKey): Sound, or
// CannotRun with the reason said on standard error. The passphrase comes from
// the --passphrase-file of AddDiaryPassphraseOption, or the one named here,
// or the console.
ExitStatus OpenSealedDiaryKey();
ExitStatus OpenSealedDiaryKey(const std::string& passphraseFile);

// `backup DEST [--keep N] [--encrypt] [--passphrase-file FILE] [--anyway]`.
#include <cstdio>
#include <string>

#include "store/system_seams.h"
#include "tool/age/age_format.h"
#include "tool/backup/backup_take.h"
#include "tool/inspect/stale_temporaries.h"
#include "tool/console/passphrase_input.h"
#include "tool/cli/tool_command.h"

namespace {
BackupRequest request;
std::string passphraseFile;
}  // namespace

void SetUpBackup(CLI::App& command, CommandLine& line)
{
    command.add_option("DEST", request.destination, "The folder the backup goes into")->required();
    command
        .add_option("--keep", request.keep,
                    "Then remove the oldest backups in DEST beyond the newest N")
        ->type_name("N")
        ->check(CLI::Validator(CLI::PositiveNumber).description(""));
    CLI::Option* encrypt = command.add_flag(
        "--encrypt", request.encrypt,
        "One file DEST/Tarnwell-...tar.age, encrypted with a passphrase in the age format");
    command
        .add_option("--passphrase-file", passphraseFile,
                    "Read the passphrase from the first line of FILE instead of asking for it")
        ->type_name("FILE")
        ->needs(encrypt);
    command.add_flag("--anyway", request.asItIs,
                     "Back up a diary that check finds damaged, as it is");
    // For tests only: a small work factor makes the key derivation quick.
    command.add_option("--work-factor", request.workFactor)
        ->check(CLI::Range(1, kMaxWorkFactor))
        ->group("");
    line.namesFromStartingFolder.push_back(&request.destination);
    line.namesFromStartingFolder.push_back(&passphraseFile);
}

ExitStatus RunBackup()
{
    request.now = CurrentTime();
    // What can be told at once is, before the passphrase is asked for twice.
    if (const std::string failure = BackupCannotStart(request); !failure.empty()) {
        WriteError(stderr, "nothing backed up: " + failure);
        return ExitStatus::CannotRun;
    }
    SecretText passphrase;
    if (request.encrypt) {
        if (std::string failure = GetPassphrase(passphraseFile, true, passphrase); !failure.empty())
            return FailWith(failure);
    }
    const BackupOutcome outcome = TakeBackup(request, passphrase);
    if (outcome.status != ExitStatus::Sound) {
        WriteError(stderr, "nothing backed up: " + outcome.message);
        return outcome.status;
    }
    std::printf("Backed up %s to %s\n", outcome.message.c_str(), outcome.made.c_str());
    for (const std::string& removal : outcome.removals)
        std::printf("%s\n", removal.c_str());
    for (const std::string& removed : RemoveStaleTemporaries())
        std::printf("Removed %s beside the diary (left by a run of the tool that was cut off)\n",
                    removed.c_str());
    return ExitStatus::Sound;
}

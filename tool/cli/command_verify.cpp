// `verify BACKUP [--passphrase-file FILE]` and `restore BACKUP --into FOLDER`.
#include <cstdio>
#include <string>

#include "tool/backup/backup_open.h"
#include "tool/console/passphrase_input.h"
#include "tool/cli/tool_command.h"

namespace {
std::string backup;
std::string folder;
std::string passphraseFile;

void SetUpBackupToOpen(CLI::App& command, CommandLine& line)
{
    command.add_option("BACKUP", backup, "A backup folder, or a .tar.age file")->required();
    command
        .add_option("--passphrase-file", passphraseFile,
                    "Read the passphrase of an encrypted backup from the first line of FILE")
        ->type_name("FILE");
    line.namesFromStartingFolder.push_back(&backup);
    line.namesFromStartingFolder.push_back(&passphraseFile);
}

// Asks for the passphrase only when the backup is encrypted.
bool PassphraseFor(SecretText& passphrase, ExitStatus& status)
{
    if (!IsEncryptedBackup(backup))
        return true;
    if (std::string failure = GetPassphrase(passphraseFile, false, passphrase); !failure.empty()) {
        status = FailWith(failure);
        return false;
    }
    return true;
}

// A backup that cannot be opened with a passphrase file's bytes says why they may differ.
ExitStatus Report(const OpenedBackup& opened)
{
    const std::string note =
        opened.status == ExitStatus::CannotRun ? PassphraseFileNote(passphraseFile) : "";
    for (const std::string& line : opened.lines) {
        if (opened.status == ExitStatus::Sound)
            std::printf("%s\n", line.c_str());
        else
            WriteError(stderr, line + note);
    }
    return opened.status;
}

}  // namespace

void SetUpVerify(CLI::App& command, CommandLine& line) { SetUpBackupToOpen(command, line); }

ExitStatus RunVerify()
{
    SecretText passphrase;
    ExitStatus status = ExitStatus::CannotRun;
    if (!PassphraseFor(passphrase, status))
        return status;
    return Report(VerifyBackup(backup, passphrase));
}

void SetUpRestore(CLI::App& command, CommandLine& line)
{
    SetUpBackupToOpen(command, line);
    command.add_option("--into", folder, "The folder to restore into: it must hold no diary")
        ->type_name("FOLDER")
        ->required();
    line.namesFromStartingFolder.push_back(&folder);
}

ExitStatus RunRestore()
{
    SecretText passphrase;
    ExitStatus status = ExitStatus::CannotRun;
    if (!PassphraseFor(passphrase, status))
        return status;
    return Report(RestoreBackup(backup, folder, passphrase));
}

// `verify BACKUP [--passphrase-file FILE] [--diary-passphrase-file FILE |
// --authenticate]` and `restore BACKUP --into FOLDER`.
#include <cstdio>
#include <filesystem>
#include <string>

#include "sealed/diary_key.h"
#include "tool/backup/backup_open.h"
#include "tool/console/passphrase_input.h"
#include "tool/inspect/sealed_check.h"
#include "tool/cli/tool_command.h"

namespace {
std::string backup;
std::string folder;
std::string passphraseFile;
std::string diaryPassphraseFile;
bool authenticate = false;

// The sealed diary's passphrase: of a folder backup, --passphrase-file names
// it (such a backup has no other); of an encrypted one, --diary-passphrase-file.
std::string DiaryPassphraseFile()
{
    if (!diaryPassphraseFile.empty())
        return diaryPassphraseFile;
    return IsEncryptedBackup(backup) ? std::string() : passphraseFile;
}

// The key of the sealed diary in the backup, from its key file, opened once
// when the check asks for it.
std::string OpenBackupsKey(const std::string& keyFile, const DiaryKey*& opened)
{
    static DiaryKey key;
    const std::string file = DiaryPassphraseFile();
    if (file.empty() && !authenticate)
        return {};
    if (file.empty())
        std::fprintf(stderr, "The passphrase of the sealed diary in the backup:\n");
    SecretText passphrase;
    if (std::string failure = GetPassphrase(file, false, passphrase); !failure.empty())
        return failure;
    switch (OpenKeyFile(keyFile, passphrase.Data(), passphrase.Size(), key)) {
    case KeyFileOutcome::Opened:
        opened = &key;
        return {};
    case KeyFileOutcome::WrongPassphrase:
        return "the sealed diary in the backup: wrong passphrase" + PassphraseFileNote(file);
    case KeyFileOutcome::Damaged:
        return std::string("the sealed diary in the backup: its ") + kKeyFileName + " is damaged";
    case KeyFileOutcome::CannotDerive:
        break;
    }
    return "the key could not be derived from the passphrase (not enough memory?)";
}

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

void SetUpVerify(CLI::App& command, CommandLine& line)
{
    SetUpBackupToOpen(command, line);
    command
        .add_option("--diary-passphrase-file", diaryPassphraseFile,
                    "Of a backup of a sealed diary: read the diary's passphrase from the first "
                    "line of FILE and open every entry with its key (of a folder backup, "
                    "--passphrase-file does this too)")
        ->type_name("FILE");
    command.add_flag("--authenticate", authenticate,
                     "Of a backup of a sealed diary: ask for the diary's passphrase and open "
                     "every entry with its key");
    line.namesFromStartingFolder.push_back(&diaryPassphraseFile);
}

ExitStatus RunVerify()
{
    // Read while the check stands in the backup's folder.
    for (std::string* name : {&passphraseFile, &diaryPassphraseFile})
        if (!name->empty())
            *name = std::filesystem::absolute(*name).string();
    SetSealedKeySource(OpenBackupsKey);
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

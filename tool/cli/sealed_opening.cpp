#include "tool/cli/sealed_opening.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "sealed/diary_key.h"
#include "store/diary_format.h"
#include "store/sealed_diary.h"
#include "store/system_seams.h"
#include "tool/console/passphrase_input.h"

namespace {

std::string passphraseFile;

// The run's key, in locked memory until the process ends.
DiaryKey& KeyOfTheRun()
{
    static DiaryKey key;
    return key;
}

}  // namespace

bool OpensSealedDiaryFirst(const std::string& command)
{
    return command == "export" || command == "stats" || command == "find" || command == "merge";
}

void AddDiaryPassphraseOption(CLI::App& command, CommandLine& line)
{
    command.add_option("--passphrase-file", passphraseFile,
                       "Read a sealed diary's passphrase from the first line of FILE (default: "
                       "asked at the console)");
    line.namesFromStartingFolder.push_back(&passphraseFile);
}

ExitStatus OpenSealedDiaryKey() { return OpenSealedDiaryKey(passphraseFile); }

ExitStatus OpenSealedDiaryKey(const std::string& fileOfPassphrase)
{
    std::string keyFile;
    if (!ReadKeyFileHere(keyFile))
        return FailWith(
            "this diary is sealed, but its key file TARNWLK.DAT is missing: "
            "without it the diary cannot be opened");
    if (!KeyFileIntact(keyFile))
        return FailWith("TARNWLK.DAT is damaged: the sealed diary cannot be opened without it");
    SecretText passphrase;
    if (std::string failure = GetPassphrase(fileOfPassphrase, false, passphrase); !failure.empty())
        return FailWith(failure);
    switch (OpenKeyFile(keyFile, passphrase.Data(), passphrase.Size(), KeyOfTheRun())) {
    case KeyFileOutcome::Opened:
        UseDiaryKey(&KeyOfTheRun());
        return ExitStatus::Sound;
    case KeyFileOutcome::WrongPassphrase:
        return FailWith("wrong passphrase");
    case KeyFileOutcome::Damaged:
        return FailWith("TARNWLK.DAT is damaged: the sealed diary cannot be opened without it");
    case KeyFileOutcome::CannotDerive:
        break;
    }
    return FailWith("the key could not be derived from the passphrase (not enough memory?)");
}

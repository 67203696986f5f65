// `seal`, `unseal` and `passphrase`, each with [--passphrase-file FILE]
// (passphrase: [--new-passphrase-file FILE]) and, for a new key file,
// [--work-factor LOGN].
#include <string>

#include "tool/cli/engine_printer.h"
#include "tool/cli/tool_command.h"
#include "tool/console/passphrase_input.h"
#include "tool/sealing/diary_sealing.h"

namespace {
std::string passphraseFile;
std::string newPassphraseFile;
int workFactor = 0;  // 0: chosen for this machine

void AddPassphraseFile(CLI::App& command, CommandLine& line, const char* help)
{
    command.add_option("--passphrase-file", passphraseFile, help)->type_name("FILE");
    line.namesFromStartingFolder.push_back(&passphraseFile);
}

void AddWorkFactor(CLI::App& command)
{
    command
        .add_option("--work-factor", workFactor,
                    "scrypt's N as a power of two for the new key file (default: what takes "
                    "about half a second here, 10 to 22)")
        ->type_name("LOGN")
        ->check(CLI::Validator(CLI::Range(10, 22)).description(""));
}

KdfParameters Parameters()
{
    if (workFactor == 0)
        return CalibratedKdfParameters();
    KdfParameters parameters;
    parameters.logN = workFactor;
    return parameters;
}

}  // namespace

void SetUpSeal(CLI::App& command, CommandLine& line)
{
    AddPassphraseFile(command, line, "Read the new passphrase from the first line of FILE");
    AddWorkFactor(command);
}

ExitStatus RunSeal()
{
    SecretText passphrase;
    if (std::string failure = GetPassphrase(passphraseFile, true, passphrase); !failure.empty())
        return FailWith(failure);
    return Print(SealDiaryHere(passphrase, Parameters()));
}

void SetUpUnseal(CLI::App& command, CommandLine& line)
{
    AddPassphraseFile(command, line, "Read the passphrase from the first line of FILE");
}

ExitStatus RunUnseal()
{
    SecretText passphrase;
    if (std::string failure = GetPassphrase(passphraseFile, false, passphrase); !failure.empty())
        return FailWith(failure);
    return Print(UnsealDiaryHere(passphrase));
}

void SetUpPassphrase(CLI::App& command, CommandLine& line)
{
    AddPassphraseFile(command, line, "Read the old passphrase from the first line of FILE");
    command
        .add_option("--new-passphrase-file", newPassphraseFile,
                    "Read the new passphrase from the first line of FILE")
        ->type_name("FILE");
    line.namesFromStartingFolder.push_back(&newPassphraseFile);
    AddWorkFactor(command);
}

ExitStatus RunPassphrase()
{
    SecretText oldPassphrase, newPassphrase;
    if (std::string failure = GetPassphrase(passphraseFile, false, oldPassphrase); !failure.empty())
        return FailWith(failure);
    if (std::string failure = GetPassphrase(newPassphraseFile, true, newPassphrase);
        !failure.empty())
        return FailWith(failure);
    return Print(ChangePassphraseHere(oldPassphrase, newPassphrase, Parameters()));
}

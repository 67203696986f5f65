// `seal`, `unseal` and `passphrase`, each with [--passphrase-file FILE]
// (passphrase: [--new-passphrase-file FILE]) and, for a new key file,
// [--work-factor LOGN].
#include <cstdio>
#include <string>

#include "tool/cli/tool_command.h"
#include "tool/console/passphrase_input.h"
#include "tool/sealing/diary_sealing.h"

namespace {
std::string passphraseFile;
std::string newPassphraseFile;
int workFactor = 0;  // 0: chosen for this machine

void AddPassphraseFile(CLI::App& command, CommandLine& line, const char* help)
{
    command.add_option("--passphrase-file", passphraseFile, help);
    line.namesFromStartingFolder.push_back(&passphraseFile);
}

void AddWorkFactor(CLI::App& command)
{
    command
        .add_option("--work-factor", workFactor,
                    "scrypt's N as a power of two for the new key file (default: what takes "
                    "about half a second here)")
        ->check(CLI::Range(10, 22));
}

KdfParameters Parameters()
{
    if (workFactor == 0)
        return CalibratedKdfParameters();
    KdfParameters parameters;
    parameters.logN = workFactor;
    return parameters;
}

int Report(const SealingResult& result)
{
    if (result.status == 0)
        std::printf("%s\n", result.message.c_str());
    else
        return FailWith(result.message);
    return 0;
}

}  // namespace

void SetUpSeal(CLI::App& command, CommandLine& line)
{
    AddPassphraseFile(command, line, "Read the new passphrase from the first line of FILE");
    AddWorkFactor(command);
}

int RunSeal()
{
    SecretText passphrase;
    if (std::string failure = GetPassphrase(passphraseFile, true, passphrase); !failure.empty())
        return FailWith(failure);
    return Report(SealDiaryHere(passphrase, Parameters()));
}

void SetUpUnseal(CLI::App& command, CommandLine& line)
{
    AddPassphraseFile(command, line, "Read the passphrase from the first line of FILE");
}

int RunUnseal()
{
    SecretText passphrase;
    if (std::string failure = GetPassphrase(passphraseFile, false, passphrase); !failure.empty())
        return FailWith(failure);
    return Report(UnsealDiaryHere(passphrase));
}

void SetUpPassphrase(CLI::App& command, CommandLine& line)
{
    AddPassphraseFile(command, line, "Read the old passphrase from the first line of FILE");
    command.add_option("--new-passphrase-file", newPassphraseFile,
                       "Read the new passphrase from the first line of FILE");
    line.namesFromStartingFolder.push_back(&newPassphraseFile);
    AddWorkFactor(command);
}

int RunPassphrase()
{
    SecretText oldPassphrase, newPassphrase;
    if (std::string failure = GetPassphrase(passphraseFile, false, oldPassphrase); !failure.empty())
        return FailWith(failure);
    if (std::string failure = GetPassphrase(newPassphraseFile, true, newPassphrase);
        !failure.empty())
        return FailWith(failure);
    return Report(ChangePassphraseHere(oldPassphrase, newPassphrase, Parameters()));
}

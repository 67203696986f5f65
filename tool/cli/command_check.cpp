// `check [--passphrase-file FILE | --authenticate]`: the report, one problem a
// line, then the notes and the summary.
#include <cstdio>

#include <filesystem>
#include <string>

#include "tool/cli/sealed_opening.h"
#include "tool/inspect/conflict_copies.h"
#include "tool/inspect/diary_check.h"
#include "tool/inspect/sealed_files.h"
#include "tool/merge/merge_placing.h"
#include "tool/inspect/stale_temporaries.h"
#include "tool/cli/tool_command.h"

namespace {
std::string passphraseFile;
bool authenticate = false;
}  // namespace

void SetUpCheck(CLI::App& command, CommandLine& line)
{
    command.add_flag("--authenticate", authenticate,
                     "On a sealed diary: ask for its passphrase and open every entry with the key");
    command
        .add_option("--passphrase-file", passphraseFile,
                    "On a sealed diary: read its passphrase from the first line of FILE and open "
                    "every entry with the key")
        ->type_name("FILE");
    line.namesFromStartingFolder.push_back(&passphraseFile);
}

ExitStatus RunCheck()
{
    // Without the key a sealed diary is checked as far as its files show.
    if ((authenticate || !passphraseFile.empty()) && SealedDiaryToInspect()) {
        if (const ExitStatus opened = OpenSealedDiaryKey(passphraseFile);
            opened != ExitStatus::Sound)
            return opened;
    }
    // First: while a stopped merge waits, the diary's files may not belong together.
    const bool mergeStopped = MergeIsStopped();
    if (mergeStopped)
        std::printf(
            "%s: a merge was stopped before it was in place: run \"merge\" to finish "
            "it\n",
            kMergeReady);
    const CheckReport report = CheckDiary();
    if (!report.error.empty())
        return FailWith(report.error);
    for (const std::string& problem : report.problems)
        std::printf("%s\n", problem.c_str());
    const std::vector<std::filesystem::path> copies = ConflictCopies();
    for (const std::filesystem::path& copy : copies)
        std::printf("%s\n", ConflictCopyProblem(copy.string()).c_str());
    for (const std::string& note : report.notes)
        std::printf("%s\n", note.c_str());
    for (const std::string& left : StaleTemporaries())
        std::printf("%s\n", StaleTemporaryNote(left).c_str());
    std::printf("%s\n", report.Summary().c_str());
    return copies.empty() && !mergeStopped ? report.Status()
                                           : Graver(report.Status(), ExitStatus::Problems);
}

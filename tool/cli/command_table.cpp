#include "tool/cli/tool_command.h"

void SetUpCheck(CLI::App& command, CommandLine& line);
ExitStatus RunCheck();
void SetUpRepair(CLI::App& command, CommandLine& line);
ExitStatus RunRepair();
void SetUpExport(CLI::App& command, CommandLine& line);
ExitStatus RunExport();
void SetUpStats(CLI::App& command, CommandLine& line);
ExitStatus RunStats();
void SetUpImport(CLI::App& command, CommandLine& line);
ExitStatus RunImport();
void SetUpFind(CLI::App& command, CommandLine& line);
ExitStatus RunFind();
void SetUpBackup(CLI::App& command, CommandLine& line);
ExitStatus RunBackup();
void SetUpVerify(CLI::App& command, CommandLine& line);
ExitStatus RunVerify();
void SetUpRestore(CLI::App& command, CommandLine& line);
ExitStatus RunRestore();
void SetUpSeal(CLI::App& command, CommandLine& line);
ExitStatus RunSeal();
void SetUpUnseal(CLI::App& command, CommandLine& line);
ExitStatus RunUnseal();
void SetUpPassphrase(CLI::App& command, CommandLine& line);
ExitStatus RunPassphrase();
void SetUpMerge(CLI::App& command, CommandLine& line);
ExitStatus RunMerge();

const std::vector<ToolCommand>& ToolCommands()
{
    static const std::vector<ToolCommand> commands = {
        {"check", SetUpCheck, RunCheck,
         "Reports everything in the diary files that is not as the program writes them, with "
         "byte offsets. A sealed diary is checked as far as its files show without the key; "
         "given its passphrase, every entry is opened too. Exit status 0: sound, 1: problems "
         "found, 2: the files cannot be read."},
        {"repair", SetUpRepair, RunRepair,
         "Rebuilds TARNWLI.DAT from the entries found in TARNWLE.DAT. Without --write it only "
         "says what it would do. Never changes TARNWLE.DAT. A sealed diary's index is rebuilt "
         "from its frames without the passphrase.",
         "repair --write"},
        // The export and import formats' names follow, from their format tables.
        {"export", SetUpExport, RunExport,
         "Writes every entry, oldest first, in one of the formats"},
        {"stats", SetUpStats, RunStats,
         "The number of entries, their dates and average mood as the program's graph shows "
         "them, then a table per period."},
        {"import", SetUpImport, RunImport,
         "Makes a new diary in --into from another diary program's export, entries sorted by "
         "their dates (or adds them, sealed, to a sealed diary there). Exit status 0: written, 1: "
         "written with entries skipped, characters "
         "replaced or zones not found, 2: nothing written. The formats"},
        {"find", SetUpFind, RunFind,
         "Lists every entry, oldest first, that holds every word given (case and accents "
         "ignored unless --exact) and falls on the dates and moods asked for. Exit status 0: "
         "entries found, 1: none, 2: a bad argument or unreadable files."},
        {"backup", SetUpBackup, RunBackup,
         "Copies the diary, checked, into DEST/Tarnwell-YYYY-MM-DD-HHMMSS/ with a MANIFEST.txt, "
         "or with --encrypt into one file DEST/Tarnwell-YYYY-MM-DD-HHMMSS.tar.age that any age "
         "tool opens. Safe while Tarnwell runs; the diary is only read. A sealed diary is "
         "copied sealed, with its key file TARNWLK.DAT, and needs no passphrase. Exit status "
         "0: backed up, 1: the diary has problems (see check), 2: it cannot be done."},
        {"verify", SetUpVerify, RunVerify,
         "Checks a backup: every file against its MANIFEST.txt, then the diary in it (a "
         "sealed one's entries opened when its passphrase is given). Exit status 0: whole, 1: "
         "damaged, 2: it cannot be opened (a wrong passphrase, say)."},
        {"restore", SetUpRestore, RunRestore,
         "Writes a backup's diary into a folder that holds none, once it has passed verify. "
         "Never replaces a diary."},
        {"seal", SetUpSeal, RunSeal,
         "Seals the diary with a passphrase (asked twice, not shown): its files then tell "
         "nothing without it. Refused while Tarnwell or another command has the diary open. "
         "Exit status 0: sealed, 2: nothing changed.",
         "seal"},
        {"unseal", SetUpUnseal, RunUnseal,
         "Turns a sealed diary back into a plain one. Exit status 0: unsealed, 2: nothing "
         "changed.",
         "unseal"},
        {"passphrase", SetUpPassphrase, RunPassphrase,
         "Changes a sealed diary's passphrase: asks the old one once and the new one twice, "
         "and wraps the diary's key again; no entry changes. Exit status 0: changed, 2: "
         "nothing changed.",
         "passphrase"},
        {"merge", SetUpMerge, RunMerge,
         "Brings every entry of the synced folder's conflict copies beside the diary (or of "
         "the diary in FOLDER) into the diary, each entry once, in the order they were saved; the "
         "old files and the copies go into a backup folder beside it. Run it with Tarnwell "
         "closed. Exit status 0: merged, or nothing to merge; 2: it cannot be done (nothing "
         "changed).",
         "merge"},
    };
    return commands;
}

std::vector<std::string> ToolCommandNames()
{
    std::vector<std::string> names;
    for (const ToolCommand& command : ToolCommands())
        names.emplace_back(command.name);
    return names;
}

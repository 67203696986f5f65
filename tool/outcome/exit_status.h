// How a command ends, as the tool's exit status: one type for every command,
// so that no number stands bare in an engine or a command's file.
#pragma once

enum class ExitStatus : int {
    Sound = 0,  // done: the diary is sound, entries were found, the files were written
    // Done, but not all was well: problems found, nothing matched, written with
    // entries skipped or characters replaced, or refused (a backup in the way).
    Problems = 1,
    CannotRun = 2,      // the files cannot be read or written, or the command line is wrong
    Interrupted = 130,  // stopped by Ctrl-C, as shells number a stop by SIGINT
};

// The number the process ends with.
constexpr int ExitCode(ExitStatus status) { return static_cast<int>(status); }

// The graver of two outcomes of one run: problems outweigh sound, and a run
// that cannot finish outweighs both.
constexpr ExitStatus Graver(ExitStatus one, ExitStatus other)
{
    return ExitCode(one) >= ExitCode(other) ? one : other;
}

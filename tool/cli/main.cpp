// tarnwell-tool (TWTOOL.EXE on Windows): checks, repairs, searches, sums up,
// exports, imports, backs up, seals and merges a diary from the command line;
// the command table says which commands change the diary's files.
#include <CLI/CLI.hpp>

#include <cstdio>
#include <cstring>
#include <exception>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#else
#include <sys/stat.h>
#endif

#include "res/version.h"
#include "sealed/sealed_format.h"
#include "store/diary_format.h"
#include "store/system_seams.h"
#include "tool/console/console_output.h"
#include "tool/files/interrupt_cleanup.h"
#include "tool/inspect/placed_import.h"
#include "tool/cli/help_layout.h"
#include "tool/cli/sealed_opening.h"
#include "tool/cli/tool_command.h"

namespace {

bool WorksOnSealedDiary(const std::string& command)
{
    for (const char* name : {"seal", "unseal", "passphrase", "check", "repair", "backup", "verify",
                             "restore", "import"}) {
        if (command == name)
            return true;
    }
    return false;
}

// The arguments as the parser reads them; on Windows "/?" asks for the help,
// as it does of every Windows command.
std::vector<std::string> Arguments(int argc, char** argv)
{
    std::vector<std::string> arguments(argv, argv + argc);
#ifdef _WIN32
    for (std::string& argument : arguments)
        if (argument == "/?")
            argument = "--help";
#endif
    return arguments;
}

// "Only "repair --write" and "seal" change the diary's files", from the command table.
std::string WhatChangesTheDiary()
{
    std::vector<std::string> ways;
    for (const ToolCommand& command : ToolCommands())
        if (command.changesDiary)
            ways.push_back(std::string("\"") + command.changesDiary + "\"");
    std::string text = "Only ";
    for (std::size_t i = 0; i < ways.size(); ++i)
        text += (i == 0 ? "" : i + 1 == ways.size() ? " and " : ", ") + ways[i];
    return text + (ways.size() == 1 ? " changes" : " change") + " the diary's files";
}

int Run(int argc, char** argv)
{
    std::string folder;
    CLI::App app{
        "Checks, repairs, searches, sums up, exports, imports, backs up, seals and merges "
        "a Tarnwell diary (TARNWLE.DAT and TARNWLI.DAT in the current folder, or in the "
        "one --dir names). " +
            WhatChangesTheDiary() +
            "; export --output, stats --plot and --calendar, import, backup and "
            "restore write files of their own, never over a diary's.",
        ToolName()};
    app.fallthrough();
    app.require_subcommand(1);
    // Set before the commands are added: each takes the flag with these words.
    app.set_help_flag("-h,--help", "Shows what the tool or a command does, and its options");
    app.set_version_flag("--version", std::string(ToolName()) + " " + TARNWELL_VERSION_TEXT,
                         "Shows the tool's version");
    // The help in our words and the width it is shown in, shared by the
    // commands as they are added.
    const auto layout = std::make_shared<HelpLayout>(HelpWidth());
    layout->label("SUBCOMMAND", "COMMAND");
    layout->label("REQUIRED", "(needed)");
    app.formatter(layout);
    app.add_option("--dir", folder, "The folder holding the diary (default: the current one)")
        ->type_name("FOLDER");

    CommandLine line;
    std::vector<std::pair<const CLI::App*, const ToolCommand*>> commands;
    for (const ToolCommand& command : ToolCommands()) {
        CLI::App* subcommand = app.add_subcommand(command.name, command.help);
        subcommand->group("Commands");
        command.setUp(*subcommand, line);
        if (OpensSealedDiaryFirst(command.name))
            AddDiaryPassphraseOption(*subcommand, line);
        // A positional's name says what it takes.
        for (CLI::Option* option : subcommand->get_options())
            if (option->get_positional())
                option->type_name("");
            else if (option->get_type_name() == "TEXT")
                option->type_name("VALUE");
        commands.emplace_back(subcommand, &command);
    }

    const std::vector<std::string> arguments = Arguments(argc, argv);
    std::vector<const char*> pointers;
    for (const std::string& argument : arguments)
        pointers.push_back(argument.c_str());
    try {
        app.parse(static_cast<int>(pointers.size()), pointers.data());
    } catch (const CLI::ParseError& error) {
        if (error.get_exit_code() == 0)
            return app.exit(error);
        return ExitCode(FailWith(CommandLineProblem(app, error, ToolCommandNames())));
    }

    if (!folder.empty()) {
        std::error_code error;
        // Files named on the command line are where the user stands, not in the diary's folder.
        for (std::string* name : line.namesFromStartingFolder) {
            if (!name->empty())
                *name = std::filesystem::absolute(*name).string();
        }
        std::filesystem::current_path(folder, error);
        if (error)
            return ExitCode(FailWith(folder + ": cannot work there (" + error.message() + ")"));
    }
    // An import into this folder decided before a kill is finished before anything reads it.
    if (const std::string failure = FinishDecidedImports("."); !failure.empty())
        std::fprintf(stderr,
                     "%s: an import into this folder was stopped and cannot be finished: %s\n",
                     ToolName(), failure.c_str());
    for (const auto& [subcommand, command] : commands) {
        if (!subcommand->parsed())
            continue;
        // The other commands read the files as plain ones: on a sealed diary
        // they would report nothing, or damage where there is none.
        if (!WorksOnSealedDiary(command->name) && SealedDiaryHere()) {
            if (!OpensSealedDiaryFirst(command->name))
                return ExitCode(FailWith(std::string("this diary is sealed: ") + command->name +
                                         " does not open sealed diaries yet; unseal it first"));
            if (const ExitStatus opened = OpenSealedDiaryKey(); opened != ExitStatus::Sound)
                return ExitCode(opened);
            if (std::string(command->name) == "export")
                std::fprintf(stderr,
                             "%s: this diary is sealed: what export writes is plain text, "
                             "readable by anyone who has it\n",
                             ToolName());
        }
        return ExitCode(command->run());
    }
    return ExitCode(FailWith("no command given; the commands are " + NameList(ToolCommandNames())));
}

}  // namespace

int main(int argc, char** argv)
{
#ifdef _WIN32
    // Exports go out byte for byte, and both streams end their lines alike:
    // no line ends added on the way.
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stderr), _O_BINARY);
#else
    // Everything the tool makes (backups, restored and imported diaries,
    // exports, a repair's index and .BAK files) holds the diary's text: the
    // user's alone, 0700 and 0600, whatever the umask. On Windows new files
    // take the access rules of the folder they are made in.
    umask(077);
#endif
    RemoveTemporariesOnInterrupt();
    // Outlives every write below, so that all of it reaches a console.
    const ConsoleOutput console;
    try {
        return Run(argc, argv);
    } catch (const std::exception& error) {
        return ExitCode(FailWith(error.what()));
    } catch (...) {
        return ExitCode(FailWith("unexpected failure"));
    }
}

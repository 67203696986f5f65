// tarnwell-tool (TWTOOL.EXE on Windows): checks, repairs, exports and sums up a
// diary from the command line. Only `repair --write` changes anything, and it
// keeps a backup first.
#include <CLI/CLI.hpp>

#include <cstdio>
#include <exception>
#include <filesystem>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#endif

#include "tool/tool_command.h"

namespace {

int Run(int argc, char** argv)
{
    std::string folder;
    CLI::App app{
        "Checks, repairs, exports and sums up a Tarnwell diary (TARNWLE.DAT and TARNWLI.DAT in the "
        "current folder, or in the one --dir names). Only \"repair --write\" changes a file, after "
        "backing up both.",
        TARNWELL_TOOL_NAME};
    app.fallthrough();
    app.require_subcommand(1);
    app.add_option("--dir", folder, "The folder holding the diary (default: the current one)");

    CommandLine line;
    std::vector<std::pair<const CLI::App*, const ToolCommand*>> commands;
    for (const ToolCommand& command : ToolCommands()) {
        CLI::App* subcommand = app.add_subcommand(command.name, command.help);
        command.setUp(*subcommand, line);
        commands.emplace_back(subcommand, &command);
    }

    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& error) {
        if (error.get_exit_code() == 0)
            return app.exit(error);
        return FailWith(std::string(error.what()) + " (see --help)");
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
            return FailWith(folder + ": cannot work there (" + error.message() + ")");
    }
    for (const auto& [subcommand, command] : commands) {
        if (subcommand->parsed())
            return command->run();
    }
    return FailWith("no command given (see --help)");
}

}  // namespace

int main(int argc, char** argv)
{
#ifdef _WIN32
    // Exports go out byte for byte: no line ends added on the way.
    _setmode(_fileno(stdout), _O_BINARY);
#endif
    try {
        return Run(argc, argv);
    } catch (const std::exception& error) {
        return FailWith(error.what());
    } catch (...) {
        return FailWith("unexpected failure");
    }
}

// One row per subcommand of tarnwell-tool: a new command is one row in
// tool/cli/command_table.cpp and one file holding its options and its handler.
#pragma once

#include <CLI/CLI.hpp>

#include <string>
#include <vector>

#include "tool/console/tool_messages.h"
#include "tool/outcome/exit_status.h"

// What a command's setup hands back to main.
struct CommandLine {
    // File names given on the command line, which --dir must not move: they
    // are made absolute before the tool changes into the diary's folder.
    std::vector<std::string*> namesFromStartingFolder;
};

struct ToolCommand {
    const char* name;
    // Adds the command's options; they keep their values in the command's own file.
    void (*setUp)(CLI::App& command, CommandLine& line);
    // Runs in the diary's folder once the command line is read; answers the exit status.
    ExitStatus (*run)();
    const char* help;
    // How it is run to change the diary's own files ("repair --write"), or null
    // when it never does: the top-level help names those that do.
    const char* changesDiary = nullptr;
};

// Every command in the order --help lists them.
const std::vector<ToolCommand>& ToolCommands();

// The names of the commands, in the table's order.
std::vector<std::string> ToolCommandNames();

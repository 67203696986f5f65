// The tool's words to the user. Every error on standard error starts with the
// tool's name ("tarnwell-tool: ", "TWTOOL: "), and a command line the tool
// cannot follow is explained in its own words, never the parser's.
#pragma once

#include <CLI/CLI.hpp>

#include <cstdio>
#include <string>
#include <vector>

#include "tool/outcome/exit_status.h"

// "tarnwell-tool", or "TWTOOL" on Windows.
const char* ToolName();

// Writes "NAME: message" and a line end to `stream`.
void WriteError(std::FILE* stream, const std::string& message);

// Writes the error to standard error; answers that the command cannot run.
ExitStatus FailWith(const std::string& message);

// "check, repair, export, stats": the names joined with commas.
std::string NameList(const std::vector<std::string>& names);

// A check that the option's value is one of `names`, saying so in our words.
CLI::Validator OneOf(const std::vector<std::string>& names);

// What went wrong with a command line the parser refused, as one line:
// `app` after its failed parse, `commands` the names of its subcommands.
std::string CommandLineProblem(const CLI::App& app, const CLI::ParseError& error,
                               const std::vector<std::string>& commands);

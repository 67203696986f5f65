// A check on the names of the files a command writes (export --output,
// stats --plot and --calendar): never one of a diary's own files, which
// only the program and repair write.
#pragma once

#include <CLI/CLI.hpp>

CLI::Validator NotADiaryFile();

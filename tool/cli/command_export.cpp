// `export --format NAME [--output FILE]`: the formats come from ExportFormats().
#include <cstdio>
#include <string>
#include <vector>

#include "tool/console/console_output.h"
#include "tool/formats/diary_export.h"
#include "tool/entries/store_session.h"
#include "tool/cli/tool_command.h"
#include "tool/cli/written_file_name.h"

namespace {
std::string format;
std::string output;
}  // namespace

void SetUpExport(CLI::App& command, CommandLine& line)
{
    std::vector<std::string> names;
    for (const ExportFormat& row : ExportFormats())
        names.emplace_back(row.name);
    command.description(command.get_description() + ": " + NameList(names) + ".");
    command.add_option("--format", format, ExportFormatsHelp())
        ->type_name("FORMAT")
        ->required()
        ->check(OneOf(names));
    command
        .add_option(
            "--output", output,
            "The file to write, or the folder for markdown-folder (default: standard output)")
        ->type_name("FILE")
        ->check(NotADiaryFile());
    line.namesFromStartingFolder.push_back(&output);
}

ExitStatus RunExport()
{
    if (const std::string failure = OpenStoreHere(); !failure.empty())
        return FailWith(failure);
    const ExportFormat& chosen = *FindExportFormat(format);
    std::string failure;
    if (!output.empty()) {
        failure = ExportDiary(chosen, output);
    } else if (!chosen.write) {
        failure = std::string("--format ") + chosen.name + " needs --output";
    } else {
        UseConsoleEncoding(chosen.encoding);
        failure = ExportDiaryTo(chosen, stdout, "standard output");
    }
    return failure.empty() ? ExitStatus::Sound : FailWith(failure);
}

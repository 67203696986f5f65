// `export --format NAME [--output FILE]`: the formats come from ExportFormats().
#include <string>
#include <vector>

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

int RunExport()
{
    if (const std::string failure = OpenStoreHere(); !failure.empty())
        return FailWith(failure);
    const std::string failure = ExportDiary(*FindExportFormat(format), output);
    return failure.empty() ? 0 : FailWith(failure);
}

// `export --format NAME [--output FILE]`: the formats come from ExportFormats().
#include <string>
#include <vector>

#include "tool/formats/diary_export.h"
#include "tool/entries/store_session.h"
#include "tool/cli/tool_command.h"

namespace {
std::string format;
std::string output;
}  // namespace

void SetUpExport(CLI::App& command, CommandLine& line)
{
    std::vector<std::string> names;
    for (const ExportFormat& row : ExportFormats())
        names.emplace_back(row.name);
    command.add_option("--format", format, ExportFormatsHelp())->required()->check(OneOf(names));
    command.add_option("--output", output, "The file to write (default: standard output)");
    line.namesFromStartingFolder.push_back(&output);
}

ExitStatus RunExport()
{
    if (const std::string failure = OpenStoreHere(); !failure.empty())
        return FailWith(failure);
    const std::string failure = ExportDiary(*FindExportFormat(format), output);
    return failure.empty() ? ExitStatus::Sound : FailWith(failure);
}

// `repair [--write] [--force]`: a new index from the data file.
#include <cstdio>
#include <string>

#include "tool/inspect/index_repair.h"
#include "tool/cli/engine_printer.h"
#include "tool/inspect/stale_temporaries.h"
#include "tool/cli/tool_command.h"

namespace {
RepairOptions options;
}  // namespace

void SetUpRepair(CLI::App& command, CommandLine&)
{
    command.add_flag("--write", options.write,
                     "Write the new index, after copying TARNWLE.DAT and TARNWLI.DAT to "
                     "TARNWLE.BAK and TARNWLI.BAK");
    command.add_flag("--force", options.force, "Overwrite backups left by an earlier repair");
}

ExitStatus RunRepair()
{
    if (options.write) {
        for (const std::string& removed : RemoveStaleTemporaries())
            std::printf("Removed %s (left by a run of the tool that was cut off)\n",
                        removed.c_str());
    }
    return Print(RepairIndex(options));
}

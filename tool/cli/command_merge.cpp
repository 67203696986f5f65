// `merge [FOLDER]`: the conflict copies beside the diary, or another diary folder,
// brought into the diary.
#include <string>

#include "store/sealed_diary.h"
#include "store/system_seams.h"
#include "tool/merge/diary_merge.h"
#include "tool/cli/engine_printer.h"
#include "tool/cli/tool_command.h"

namespace {
MergeRequest request;
}  // namespace

void SetUpMerge(CLI::App& command, CommandLine& line)
{
    command.add_option("FOLDER", request.otherFolder,
                       "Another diary folder (a copy, or a backup folder) to merge in; without "
                       "it, the synced folder's conflict copies beside the diary");
    line.namesFromStartingFolder.push_back(&request.otherFolder);
}

ExitStatus RunMerge()
{
    request.now = CurrentTime();
    // Opened before the run when the diary here is sealed.
    request.key = SealedDiaryHere() ? DiaryKeyInUse() : nullptr;
    EngineReport report = MergeDiary(request);
    if (!report.problem.empty())
        report.problem = "nothing merged: " + report.problem;
    return Print(report);
}

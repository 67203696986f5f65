// `merge [DIR]`: the conflict copies beside the diary, or another diary folder,
// brought into the diary.
#include <cstdio>
#include <string>

#include "store/system_seams.h"
#include "tool/merge/diary_merge.h"
#include "tool/cli/tool_command.h"

namespace {
MergeRequest request;
}  // namespace

void SetUpMerge(CLI::App& command, CommandLine& line)
{
    command.add_option("DIR", request.otherFolder,
                       "Another diary folder (a copy, or a backup folder) to merge in; without "
                       "it, the synced folder's conflict copies beside the diary");
    line.namesFromStartingFolder.push_back(&request.otherFolder);
}

int RunMerge()
{
    request.now = CurrentTime();
    const MergeOutcome outcome = MergeDiary(request);
    for (std::size_t i = 0; i < outcome.lines.size(); ++i) {
        if (outcome.status != 0 && i + 1 == outcome.lines.size())
            WriteError(stderr, "nothing merged: " + outcome.lines[i]);
        else
            std::printf("%s\n", outcome.lines[i].c_str());
    }
    return outcome.status;
}

// Saves go where readers look, and readers never see one halfway: a save cut
// off before its record leaves nothing the next save lands behind; check waits
// for a save in progress; a store never opens beneath a repair, so no save
// goes into an index the repair is about to replace.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>

#include "store/diary_lock.h"
#include "store/diary_store.h"
#include "store/system_seams.h"
#include "tests/tool/tool_fixture.h"
#include "tool/inspect/index_repair.h"

namespace fs = std::filesystem;
using testing_support::ReadFileBytes;
using testing_support::ReopenDiary;
using testing_support::WriteFileBytes;

namespace {

// The save killed between its text and its record, then the next save: check
// finds the diary sound and backup takes it.
TEST_F(ToolTest, ASaveAfterACutOffSaveLeavesADiaryThatCheckAndBackupTakeAsSound)
{
    MakeDiary({"one", "two", "cut off"});
    WriteFileBytes("TARNWLI.DAT", Index().substr(0, 2 * 28));
    const ToolRun noted = Tool({"check"});
    EXPECT_EQ(noted.status, 0) << noted.out;
    EXPECT_NE(noted.out.find("2 entries, no problems, 1 note"), std::string::npos) << noted.out;

    ReopenDiary();
    ASSERT_EQ(AddEntry("three", 1), 0);
    theDiary.CloseFiles();
    const ToolRun check = Tool({"check"});
    EXPECT_EQ(check.status, 0) << check.out;
    EXPECT_NE(check.out.find("3 entries, no problems\n"), std::string::npos) << check.out;
    fs::create_directory(folder / "dest");
    const ToolRun backup = Tool({"backup", (folder / "dest").string()});
    EXPECT_EQ(backup.status, 0) << backup.out << backup.err;
    EXPECT_NE(backup.out.find("Backed up 3 entries"), std::string::npos) << backup.out;
}

// A save holds the save lock from its text to its record: check, started
// between the two, waits for the record instead of reporting a cut one.
TEST_F(ToolTest, CheckDuringASaveWaitsForItsRecord)
{
    MakeDiary({"one", "two"});
    const std::string index = Index();
    WriteFileBytes("TARNWLI.DAT", index.substr(0, 28 + 14));  // the second record half written
    std::FILE* saver = std::fopen("TARNWLE.DAT", "r+b");
    ASSERT_NE(saver, nullptr);
    std::optional<SaveLock> saving;
    saving.emplace(saver);
    ASSERT_TRUE(saving->Held());
    RunningProgram check(ToolPath(), {"--dir", folder.string(), "check"});
    std::this_thread::sleep_for(std::chrono::milliseconds(700));
    WriteFileBytes("TARNWLI.DAT", index);
    saving.reset();  // the save ends, and check reads
    const ToolRun run = check.Wait();
    std::fclose(saver);
    EXPECT_EQ(run.status, 0) << run.out << run.err;
    EXPECT_EQ(run.out, "2 entries, no problems\n");
}

// A command replacing the diary's files keeps it from every store: the tool's
// store waits for it, then says so (exit status 2) instead of opening beneath it.
TEST_F(ToolTest, TheToolWaitsForARepairThenSaysSoAndOpensNothing)
{
    MakeDiary({"one"});
    const DiaryReplacement repairing("TARNWLE.DAT");
    ASSERT_FALSE(repairing.InUse());
    const auto started = std::chrono::steady_clock::now();
    const ToolRun run = Tool({"export", "--format", "text"}, 60);
    EXPECT_GE(std::chrono::steady_clock::now() - started, kSaveLockWait);
    EXPECT_EQ(run.status, 2) << run.out << run.err;
    EXPECT_EQ(run.out, "");
    EXPECT_NE(run.err.find(std::string("TARNWLE.DAT: ") + kDiaryBeingReplaced), std::string::npos)
        << run.err;
}

// A repair made slow on purpose: its flushes to the disk take seconds, as on a
// slow stick. A store opened meanwhile waits for it (and says so once the
// wait is long), and every save it makes afterwards is in the index that
// readers find.
std::atomic<bool> repairFlushing{false};
thread_local bool onRepairThread = false;
DiskCalls systemCalls{};
int busyMessages = 0;

bool SlowFlush(std::FILE* file)
{
    if (onRepairThread) {
        repairFlushing = true;
        std::this_thread::sleep_for(std::chrono::milliseconds(2200));
    }
    return systemCalls.flushToDisk(file);
}

bool CountAndWaitAgain()
{
    ++busyMessages;
    return true;
}

TEST_F(ToolTest, AStoreOpenedDuringASlowRepairShowsEverySaveItMakes)
{
    MakeDiary({"one", "two"});
    WriteFileBytes("TARNWLI.DAT", Index().substr(0, 28));  // the repair has work to do
    DiskCalls slow{};
    slow.flushToDisk = SlowFlush;
    systemCalls = SetDiskCalls({});
    SetDiskCalls(slow);
    busyMessages = 0;
    const DiaryBusyFunction previousBusy = SetDiaryBusy(CountAndWaitAgain);
    ExitStatus repairStatus = ExitStatus::CannotRun;
    std::thread repair([&] {
        onRepairThread = true;
        repairStatus = RepairIndex({true, false}).status;
    });
    while (!repairFlushing)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));

    ReopenDiary();  // the program starting while the repair runs
    std::vector<std::string> texts = {"one", "two"};
    for (int i = 0; i < 6; ++i) {
        texts.push_back("saved after the wait " + std::to_string(i));
        EXPECT_EQ(AddEntry(texts.back(), 0), 0);
    }
    theDiary.CloseFiles();
    repair.join();
    SetDiskCalls(systemCalls);
    SetDiaryBusy(previousBusy);
    EXPECT_EQ(repairStatus, ExitStatus::Sound);
    EXPECT_GE(busyMessages, 1);

    std::vector<std::string> walked;
    for (const WalkedEntry& entry : Walk())
        walked.push_back(entry.text);
    EXPECT_EQ(walked, texts);
}

}  // namespace

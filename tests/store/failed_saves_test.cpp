// A settings save or an export that fails at any write, flush or close, or at
// the final replace, leaves the previous file byte for byte and no temporary
// file behind. Runs on the simulated disk, so glibc only.
#include <gtest/gtest.h>

#if defined(__GLIBC__)

#include <cstring>
#include <functional>
#include <string>

#include "settings/settings_file.h"
#include "store/diary_store.h"
#include "store/text_export.h"
#include "tests/support/diary_fixture.h"
#include "tests/support/simulated_disk.h"

using testing_support::DiaryTest;
using testing_support::DiskCall;
using testing_support::ReopenDiary;
using testing_support::SimulatedDisk;

namespace {

// 48 characters and the closing zero make the 49 bytes, so the tests pass the length 49 explicitly
// to keep that zero.
const char kOldSettings[] = "the settings saved before, 49 bytes of them.....";
const std::string kOldExport(70000, 'o');

struct FailurePoint {
    DiskCall kind;
    const char* name;
};

// The kinds of call that FailEveryCall breaks in turn. Failed reads have a test of their own at
// the end.
const FailurePoint kFailurePoints[] = {
    {DiskCall::Open, "open"},
    {DiskCall::Write, "write"},
    {DiskCall::FlushToDisk, "flush to disk"},
    {DiskCall::Close, "close"},
    {DiskCall::Replace, "replace"},
};

class FailedSavesTest : public DiaryTest {
protected:
    // Runs `save` once cleanly to count its calls of each kind, then again
    // failing each of those calls in turn, from a disk holding the old file.
    void FailEveryCall(const std::function<void(SimulatedDisk&)>& prepare,
                       const std::function<void(DiskCall, bool)>& saveAndCheck)
    {
        // Indexed by the numeric value of DiskCall, so each kind listed in kFailurePoints must
        // have a value below 8.
        int calls[8] = {};
        {
            SimulatedDisk disk;
            prepare(disk);
            // Counting starts after the preparation, which may open files itself. Only the calls
            // of the save are counted, and the same reset below makes `nth` mean the nth call of
            // the save.
            disk.ResetCounts();
            saveAndCheck(DiskCall::Open, true);
            for (const FailurePoint& point : kFailurePoints)
                calls[static_cast<int>(point.kind)] = disk.Count(point.kind);
            // Done while this disk still exists; the brace then destroys it before the loop makes
            // the next one.
            ReopenDiary();
        }
        for (const FailurePoint& point : kFailurePoints) {
            const int count = calls[static_cast<int>(point.kind)];
            // With a count of 0 the loop below would not run, and that kind would pass untested.
            EXPECT_GE(count, 1) << point.name;
            for (int nth = 1; nth <= count; ++nth) {
                SCOPED_TRACE(std::string("failing ") + point.name + " call " + std::to_string(nth));
                // A fresh disk for each failing call, so nothing left by one failure can affect
                // the next. Three writes in the clean run, for example, give three runs that fail
                // write 1, 2 and 3.
                SimulatedDisk disk;
                prepare(disk);
                disk.ResetCounts();
                disk.FailAt(point.kind, nth);
                saveAndCheck(point.kind, false);
                ReopenDiary();
            }
        }
    }
};

TEST_F(FailedSavesTest, SettingsSaveLeavesTheOldFileAtEveryFailure)
{
    std::strcpy(theSettings.userName, "Anna");
    std::strcpy(theSettings.password, "new secret");
    // Each run has its own disk, so the prepare step points this at the current one and the check
    // uses it while that disk is alive.
    SimulatedDisk* current = nullptr;
    FailEveryCall(
        [&](SimulatedDisk& disk) {
            current = &disk;
            disk.Put("TARNWL.CFG", std::string(kOldSettings, 49));
        },
        [&](DiskCall kind, bool succeeds) {
            messages.clear();
            const int result = theDiary.SaveSettings();
            EXPECT_TRUE(current->Temporaries().empty());
            if (succeeds) {
                EXPECT_EQ(result, 0);
                EXPECT_EQ(current->Contents("TARNWL.CFG").substr(0, 5), std::string("Anna\0", 5));
                return;
            }
            EXPECT_NE(result, 0);
            EXPECT_EQ(current->Contents("TARNWL.CFG"), std::string(kOldSettings, 49));
            // Failing to open the temporary file or to put it in place is reported as a failure to
            // create; a failed write, flush or close as a failure to write.
            const bool creating = kind == DiskCall::Open || kind == DiskCall::Replace;
            ASSERT_EQ(messages.size(), 1u);
            EXPECT_EQ(messages[0], creating ? "Cannot create configuration file"
                                            : "Cannot write configuration file");
            // The settings in memory must also come through a failed save unchanged, with the
            // password still readable.
            EXPECT_STREQ(theSettings.password, "new secret");
        });
}

TEST_F(FailedSavesTest, ExportLeavesTheOldFileAtEveryFailure)
{
    SimulatedDisk* current = nullptr;
    std::string diaryData;
    std::string diaryIndex;
    {
        // A diary whose export takes several writes of the stream's buffer.
        SimulatedDisk disk;
        ReopenDiary();
        // Built once and kept as bytes, since appending 40 entries again for every failing call
        // would be needless work. The texts alone come to 40 * 3000 = 120000 bytes.
        for (int i = 0; i < 40; ++i)
            ASSERT_EQ(AddEntry(std::string(3000, static_cast<char>('a' + i % 26)), i % 5 - 2), 0);
        diaryData = disk.Contents("TARNWLE.DAT");
        diaryIndex = disk.Contents("TARNWLI.DAT");
        ReopenDiary();
    }
    FailEveryCall(
        [&](SimulatedDisk& disk) {
            current = &disk;
            disk.Put("TARNWLE.DAT", diaryData);
            disk.Put("TARNWLI.DAT", diaryIndex);
            disk.Put("TARNWL.TXT", kOldExport);
            // Reopened after the files are put there, so the store works on this disk's diary, and
            // before the counts are reset, so these opens are not taken for the export's.
            ReopenDiary();
        },
        [&](DiskCall kind, bool succeeds) {
            const ExportResult result = ExportDiaryToText();
            EXPECT_TRUE(current->Temporaries().empty());
            if (succeeds) {
                EXPECT_EQ(result, ExportResult::Written);
                EXPECT_GT(current->Contents("TARNWL.TXT").size(), 40u * 3000u);
                return;
            }
            const bool creating = kind == DiskCall::Open || kind == DiskCall::Replace;
            EXPECT_EQ(result, creating ? ExportResult::CannotCreate : ExportResult::WriteFailed);
            EXPECT_EQ(current->Contents("TARNWL.TXT"), kOldExport);
        });
}

TEST_F(FailedSavesTest, ExportWithAFailedReadIsIncompleteAndLeavesTheOldFile)
{
    SimulatedDisk disk;
    ReopenDiary();
    for (int i = 0; i < 40; ++i)
        ASSERT_EQ(AddEntry(std::string(3000, 'r'), 0), 0);
    disk.Put("TARNWL.TXT", kOldExport);
    // Every pass below reopens and resets in this same order, so read number `nth` falls at the
    // same point of the export as in this clean run.
    ReopenDiary();
    disk.ResetCounts();
    ASSERT_EQ(ExportDiaryToText(), ExportResult::Written);
    const std::string whole = disk.Contents("TARNWL.TXT");
    const int reads = disk.Count(DiskCall::Read);
    ASSERT_GE(reads, 2);
    for (int nth = 1; nth <= reads; ++nth) {
        SCOPED_TRACE("failing read " + std::to_string(nth));
        // The clean export replaced the old file, so it is put back before each failing pass.
        disk.Put("TARNWL.TXT", kOldExport);
        ReopenDiary();
        disk.ResetCounts();
        disk.FailAt(DiskCall::Read, nth);
        // A failed read must not pass for the end of the diary: the export gives up instead of
        // replacing the old file with a shortened one.
        EXPECT_EQ(ExportDiaryToText(), ExportResult::WriteFailed);
        EXPECT_EQ(disk.Contents("TARNWL.TXT"), kOldExport);
        EXPECT_TRUE(disk.Temporaries().empty());
    }
    // Once the reads succeed again, so does the export.
    ReopenDiary();
    EXPECT_EQ(ExportDiaryToText(), ExportResult::Written);
    EXPECT_EQ(disk.Contents("TARNWL.TXT"), whole);
}

}  // namespace

#endif

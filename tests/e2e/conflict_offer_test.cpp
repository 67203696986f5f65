// TARNWL.EXE started in a synced folder where a sync service left a conflict
// copy: it offers the merge (Merge / Not now) before the diary is shown, and the
// merge takes in the other computer's entry once.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "res/resource.h"
#include "tests/e2e/program_driver.h"
#include "tests/tool/tool_runner.h"

namespace {

constexpr const char* kCopy = "TARNWLE (Robin Smith's conflicted copy 2027-01-07).DAT";

void Save(const e2e::DiaryFolder& folder, const std::string& text)
{
    e2e::Program program(folder);
    ASSERT_TRUE(program.Started());
    ASSERT_NO_FATAL_FAILURE(e2e::WriteEntry(program, text));
    program.Command(IDM_EXIT);
    ASSERT_TRUE(program.WaitForExit());
}

// The desktop's diary and, beside it, the laptop's data file as the service left it.
void DiaryWithAConflictCopy(const e2e::DiaryFolder& desktop)
{
    ASSERT_NO_FATAL_FAILURE(Save(desktop, "typed on the desktop"));
    e2e::DiaryFolder laptop;
    ASSERT_NO_FATAL_FAILURE(Save(laptop, "typed on the laptop"));
    desktop.Write(kCopy, laptop.Read("TARNWLE.DAT"));
}

HWND WaitForTheOffer(const e2e::Program& program)
{
    const e2e::MessageBoxSeen box = program.WaitForMessageBox(20000);
    EXPECT_NE(box.text.find(kCopy), std::string::npos) << box.text;
    EXPECT_NE(box.text.find("Merge them into it now?"), std::string::npos) << box.text;
    EXPECT_EQ(e2e::GetText(box.hwnd, IDYES), "&Merge");
    EXPECT_EQ(e2e::GetText(box.hwnd, IDNO), "&Not now");
    return box.hwnd;
}

TEST(ConflictOffer, MergeAtStartTakesTheOtherComputersEntry)
{
    e2e::DiaryFolder folder;
    ASSERT_NO_FATAL_FAILURE(DiaryWithAConflictCopy(folder));
    {
        e2e::Program program(folder, false);
        const HWND offer = WaitForTheOffer(program);
        ASSERT_NE(offer, nullptr);
        e2e::PostCommand(offer, IDYES);
        ASSERT_TRUE(e2e::WaitFor([&] { return !IsWindow(offer); }));
        const e2e::MessageBoxSeen done = program.WaitForMessageBox(20000);
        EXPECT_NE(done.text.find("Merged: 2 entries"), std::string::npos) << done.text;
        e2e::PostCommand(done.hwnd, IDOK);
        ASSERT_TRUE(program.WaitForFrame());
        program.Command(IDM_EXIT);
        ASSERT_TRUE(program.WaitForExit());
    }
    EXPECT_FALSE(folder.Exists(kCopy));
    const ToolRun check = RunTool({"--dir", folder.path(), "check"});
    EXPECT_EQ(check.status, 0) << check.out;
    EXPECT_NE(check.out.find("2 entries, no problems"), std::string::npos) << check.out;
    const ToolRun find = RunTool({"--dir", folder.path(), "find", "typed", "--plain"});
    EXPECT_NE(find.out.find("typed on the desktop"), std::string::npos) << find.out;
    EXPECT_NE(find.out.find("typed on the laptop"), std::string::npos) << find.out;
}

TEST(ConflictOffer, NotNowChangesNothing)
{
    e2e::DiaryFolder folder;
    ASSERT_NO_FATAL_FAILURE(DiaryWithAConflictCopy(folder));
    const std::vector<unsigned char> data = folder.Read("TARNWLE.DAT");
    {
        e2e::Program program(folder, false);
        const HWND offer = WaitForTheOffer(program);
        ASSERT_NE(offer, nullptr);
        e2e::PostCommand(offer, IDNO);
        ASSERT_TRUE(program.WaitForFrame());
        program.Command(IDM_EXIT);
        ASSERT_TRUE(program.WaitForExit());
    }
    EXPECT_TRUE(folder.Exists(kCopy));
    EXPECT_EQ(folder.Read("TARNWLE.DAT"), data);
}

// The passphrase typed into the program's dialog, then the frame or (when
// `offered`) the merge's offer before it.
HWND OpenSealed(const e2e::Program& program, bool offered)
{
    HWND dialog = program.WaitForWindow("Sealed Diary", 20000);
    EXPECT_NE(dialog, nullptr);
    if (!dialog)
        return nullptr;
    e2e::SetText(dialog, IDC_PASSPHRASE, "both machines");
    e2e::PostCommand(dialog, IDOK);
    return offered ? WaitForTheOffer(program) : nullptr;
}

TEST(ConflictOffer, ASealedDiarysCopyIsMergedWithTheKeyItsPassphraseOpened)
{
    e2e::DiaryFolder desktop;
    ASSERT_NO_FATAL_FAILURE(Save(desktop, "typed on the desktop"));
    desktop.Write("pass.txt",
                  {'b', 'o', 't', 'h', ' ', 'm', 'a', 'c', 'h', 'i', 'n', 'e', 's', '\n'});
    const std::string pass = desktop.File("pass.txt");
    ASSERT_EQ(
        RunTool({"--dir", desktop.path(), "seal", "--passphrase-file", pass, "--work-factor", "10"})
            .status,
        0);
    // The laptop's copy of the sealed diary, one entry further there.
    e2e::DiaryFolder laptop;
    for (const char* name : {"TARNWLE.DAT", "TARNWLI.DAT", "TARNWLK.DAT"})
        laptop.Write(name, desktop.Read(name));
    {
        e2e::Program program(laptop, false);
        OpenSealed(program, false);
        ASSERT_TRUE(program.WaitForFrame());
        ASSERT_NO_FATAL_FAILURE(e2e::WriteEntry(program, "typed on the laptop, sealed"));
        program.Command(IDM_EXIT);
        ASSERT_TRUE(program.WaitForExit());
    }
    desktop.Write(kCopy, laptop.Read("TARNWLE.DAT"));
    {
        e2e::Program program(desktop, false);
        const HWND offer = OpenSealed(program, true);
        ASSERT_NE(offer, nullptr);
        e2e::PostCommand(offer, IDYES);
        ASSERT_TRUE(e2e::WaitFor([&] { return !IsWindow(offer); }));
        const e2e::MessageBoxSeen done = program.WaitForMessageBox(20000);
        EXPECT_NE(done.text.find("Merged: 2 entries"), std::string::npos) << done.text;
        e2e::PostCommand(done.hwnd, IDOK);
        ASSERT_TRUE(program.WaitForFrame());
        program.Command(IDM_EXIT);
        ASSERT_TRUE(program.WaitForExit());
    }
    EXPECT_FALSE(desktop.Exists(kCopy));
    const std::vector<unsigned char> data = desktop.Read("TARNWLE.DAT");
    EXPECT_EQ(std::string(data.begin(), data.begin() + 8), "TWSEALED");
    const ToolRun find =
        RunTool({"--dir", desktop.path(), "find", "typed", "--plain", "--passphrase-file", pass});
    EXPECT_NE(find.out.find("typed on the desktop"), std::string::npos) << find.out << find.err;
    EXPECT_NE(find.out.find("typed on the laptop, sealed"), std::string::npos) << find.out;
}

TEST(ConflictOffer, AMergeThatCannotRunSaysWhy)
{
    e2e::DiaryFolder folder;
    ASSERT_NO_FATAL_FAILURE(DiaryWithAConflictCopy(folder));
    // Another Tarnwell has the diary open: the merge must wait for it.
    e2e::Program first(folder, false);
    const HWND firstOffer = WaitForTheOffer(first);
    ASSERT_NE(firstOffer, nullptr);
    e2e::PostCommand(firstOffer, IDNO);
    ASSERT_TRUE(first.WaitForFrame());
    {
        e2e::Program second(folder, false);
        const HWND offer = WaitForTheOffer(second);
        ASSERT_NE(offer, nullptr);
        e2e::PostCommand(offer, IDYES);
        ASSERT_TRUE(e2e::WaitFor([&] { return !IsWindow(offer); }));
        const e2e::MessageBoxSeen refused = second.WaitForMessageBox(20000);
        EXPECT_NE(refused.text.find("The copies could not be merged: Tarnwell has this diary "
                                    "open: close it first"),
                  std::string::npos)
            << refused.text;
        e2e::PostCommand(refused.hwnd, IDOK);
        ASSERT_TRUE(second.WaitForFrame());
        second.Command(IDM_EXIT);
        ASSERT_TRUE(second.WaitForExit());
    }
    first.Command(IDM_EXIT);
    ASSERT_TRUE(first.WaitForExit());
    EXPECT_TRUE(folder.Exists(kCopy));
}

// A merge killed after it was decided (its folder Tarnwell-merge-ready, laid
// out as the merge leaves it) is finished at the start without a question.
TEST(ConflictOffer, AMergeStoppedByAKillIsFinishedAtStart)
{
    e2e::DiaryFolder folder;
    ASSERT_NO_FATAL_FAILURE(Save(folder, "typed on the desktop"));
    e2e::DiaryFolder merged;
    ASSERT_NO_FATAL_FAILURE(Save(merged, "the merged diary"));
    const std::vector<unsigned char> old = folder.Read("TARNWLE.DAT");
    const std::string backup = "Tarnwell-2027-01-07-101612";
    ASSERT_TRUE(CreateDirectoryA(folder.File("Tarnwell-merge-ready").c_str(), nullptr));
    ASSERT_TRUE(CreateDirectoryA(folder.File("Tarnwell-merge-ready\\backup").c_str(), nullptr));
    for (const char* name : {"TARNWLE.DAT", "TARNWLI.DAT"})
        folder.Write(std::string("Tarnwell-merge-ready\\") + name, merged.Read(name));
    const std::string plan = backup + "\n";
    folder.Write("Tarnwell-merge-ready\\MERGE.txt", {plan.begin(), plan.end()});
    {
        e2e::Program program(folder);
        ASSERT_TRUE(program.Started());
        EXPECT_EQ(program.WaitForMessageBox(500).hwnd, nullptr);
        program.Command(IDM_EXIT);
        ASSERT_TRUE(program.WaitForExit());
    }
    EXPECT_FALSE(folder.Exists("Tarnwell-merge-ready"));
    EXPECT_EQ(folder.Read("TARNWLE.DAT"), merged.Read("TARNWLE.DAT"));
    EXPECT_EQ(folder.Read(backup + "\\TARNWLE.DAT"), old);
    const ToolRun verify = RunTool({"--dir", folder.path(), "verify", folder.File(backup)});
    EXPECT_EQ(verify.status, 0) << verify.out << verify.err;
}

// An import into a folder holding other files, killed after it was decided
// (its data file in place, the index still in the decided staging folder),
// is finished at the start: the program's own empty index gives way to it.
TEST(ConflictOffer, AnImportStoppedByAKillIsFinishedAtStart)
{
    e2e::DiaryFolder imported;
    ASSERT_NO_FATAL_FAILURE(Save(imported, "an imported entry"));
    e2e::DiaryFolder folder;
    const std::string decided = ".tarnwell-import.0123456789abcdef.ready";
    ASSERT_TRUE(CreateDirectoryA(folder.File(decided).c_str(), nullptr));
    folder.Write("TARNWLE.DAT", imported.Read("TARNWLE.DAT"));
    folder.Write(decided + "\\TARNWLI.DAT", imported.Read("TARNWLI.DAT"));
    {
        e2e::Program program(folder);
        ASSERT_TRUE(program.Started());
        EXPECT_EQ(program.WaitForMessageBox(500).hwnd, nullptr);
        program.Command(IDM_EXIT);
        ASSERT_TRUE(program.WaitForExit());
    }
    EXPECT_FALSE(folder.Exists(decided));
    EXPECT_EQ(folder.Read("TARNWLI.DAT"), imported.Read("TARNWLI.DAT"));
    const ToolRun check = RunTool({"--dir", folder.path(), "check"});
    EXPECT_EQ(check.status, 0) << check.out << check.err;
    EXPECT_NE(check.out.find("1 entry, no problems"), std::string::npos) << check.out;
}

}  // namespace

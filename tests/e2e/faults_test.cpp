// Faults met by the real program: each reported with its message, the program still
// running afterwards, nothing saved before lost, no failure shown as success.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "res/resource.h"
#include "store/diary_format.h"
#include "tests/e2e/program_driver.h"

namespace e2e {
namespace {

// Saves an entry; answers whether it was saved (the dialog closed) or refused.
bool TrySave(const Program& program, const std::string& text)
{
    HWND add = FillAddDialog(program, text);
    if (!add)
        return false;
    PostCommand(add, IDOK);
    for (DWORD start = GetTickCount(); GetTickCount() - start < 5000; Sleep(20)) {
        if (!IsWindow(add) || !IsWindowVisible(add))
            return true;
        MessageBoxSeen box = program.WaitForMessageBox(0);
        if (box.hwnd) {
            EXPECT_EQ("Unable to add the entry!", box.text);
            PostCommand(box.hwnd, IDOK);
            // The dialog stays open with the text, so nothing typed is lost.
            EXPECT_TRUE(WaitFor([&] { return !IsWindow(box.hwnd); }));
            EXPECT_EQ(text, GetText(add, IDC_ENTRY_TEXT));
            PostCommand(add, IDCANCEL);
            AnswerExpectedBox(program, "Abort Entry?");
            EXPECT_TRUE(program.WaitForWindowGone("Add New Entry"));
            return false;
        }
    }
    ADD_FAILURE() << "the save neither closed the dialog nor said why";
    return false;
}

// What the user sees: `upper` is topmost (so no topmost dialog can cover it), comes
// before `lower` in the screen's stacking order and is the window under the middle
// of its own rectangle.
bool ShownAbove(HWND upper, HWND lower)
{
    if (!upper || !lower || !(GetWindowLongA(upper, GWL_EXSTYLE) & WS_EX_TOPMOST))
        return false;
    RECT rect{};
    GetWindowRect(upper, &rect);
    const POINT middle{(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2};
    if (GetAncestor(WindowFromPoint(middle), GA_ROOT) != upper)
        return false;
    for (HWND below = GetWindow(upper, GW_HWNDNEXT); below; below = GetWindow(below, GW_HWNDNEXT))
        if (below == lower)
            return true;
    return false;
}

struct UnopenableFile {
    const char* file;
    const char* message;
};

class UnopenableDiaryFile : public ::testing::TestWithParam<UnopenableFile> {};

TEST_P(UnopenableDiaryFile, IsReportedAtStartAndSavesAreRefused)
{
    DiaryFolder folder;
    ASSERT_TRUE(CreateDirectoryA(folder.File(GetParam().file).c_str(), nullptr));
    Program program(folder, false);
    // The store opens its files before the application object makes any window.
    ASSERT_NE(nullptr, program.WaitForMessageBox().hwnd);
    EXPECT_EQ(nullptr, program.WaitForWindow("Tarnwell *** v0.03 WIDE-BETA ***", 0));
    AnswerExpectedBox(program, GetParam().message, "Error");
    ASSERT_TRUE(program.WaitForFrame()) << "the frame is shown all the same";
    EXPECT_FALSE(TrySave(program, "Nowhere to go."));
    program.Key(VK_F3);
    AnswerExpectedBox(program, "There are no entries in your diary.", "TARNWL");
    EXPECT_TRUE(program.Running());
}

INSTANTIATE_TEST_SUITE_P(
    Files, UnopenableDiaryFile,
    ::testing::Values(UnopenableFile{"TARNWLE.DAT", "Cannot open/create data file"},
                      UnopenableFile{"TARNWLI.DAT", "Cannot open/create index file"}),
    [](const auto& unopenable) { return std::string(unopenable.param.file).substr(0, 7); });

TEST(Faults, SettingsThatCannotBeWrittenAreReportedAndTheDialogStays)
{
    DiaryFolder folder;
    ASSERT_TRUE(CreateDirectoryA(folder.File("TARNWL.CFG").c_str(), nullptr));
    Program program(folder);
    ASSERT_TRUE(program.Started());
    HWND options = FillOptionsDialog(program, "Robin", "");
    ASSERT_NE(nullptr, options);
    PostCommand(options, IDOK);
    // The Options dialog is topmost: a box under it could be neither seen nor answered.
    EXPECT_TRUE(ShownAbove(program.WaitForMessageBox().hwnd, options));
    AnswerExpectedBox(program, "Cannot create configuration file", "Error");
    EXPECT_TRUE(IsWindowVisible(options)) << "not closed as if saved";
    PostCommand(options, IDCANCEL);
    EXPECT_TRUE(program.WaitForWindowGone("Options"));
    EXPECT_TRUE(program.Running());
}

TEST(Faults, AnExportFileThatCannotBeCreatedIsReported)
{
    DiaryFolder folder;
    ASSERT_TRUE(CreateDirectoryA(folder.File("TARNWL.TXT").c_str(), nullptr));
    Program program(folder);
    ASSERT_TRUE(program.Started());
    ASSERT_TRUE(TrySave(program, "Kept."));
    program.Command(IDM_EXPORT_TO_TEXT);
    AnswerExpectedBox(program, "Cannot create file TARNWL.TXT", "TARNWL");
    EXPECT_TRUE(program.Running());
    EXPECT_EQ(sizeof(IndexRecord), folder.Read("TARNWLI.DAT").size());
}

// A small disk the test command mounts (a tmpfs of a few dozen KiB); skipped without it.
TEST(Faults, AFullDiskRefusesTheSaveAndTheExportAndKeepsEverySavedEntry)
{
    const char* smallDisk = std::getenv("TARNWELL_SMALL_DISK");
    if (!smallDisk || !*smallDisk)
        GTEST_SKIP() << "no small disk (TARNWELL_SMALL_DISK) to fill";
    DiaryFolder folder(std::string("Z:") + smallDisk);
    // Ballast takes half the disk; removing it later makes room again.
    folder.Write("BALLAST.BIN", std::vector<unsigned char>(48 * 1024, 'b'));
    const std::string text(4000, 'w');
    int saved = 0;
    {
        Program program(folder);
        ASSERT_TRUE(program.Started());
        while (saved < 200 && TrySave(program, text + std::to_string(saved)))
            ++saved;
        ASSERT_GT(saved, 0);
        ASSERT_LT(saved, 200) << "the disk never filled";
        EXPECT_EQ(saved * sizeof(IndexRecord), folder.Read("TARNWLI.DAT").size());

        program.Command(IDM_EXPORT_TO_TEXT);
        // Never "Exported to TARNWL.TXT": the disk took only part of it.
        AnswerExpectedBox(program, "Could not write all of TARNWL.TXT: the export is incomplete.",
                          "TARNWL");
        EXPECT_TRUE(program.Running());
        program.Command(IDM_EXIT);
        ASSERT_TRUE(program.WaitForExit());
    }
    DeleteFileA(folder.File("TARNWL.TXT").c_str());
    DeleteFileA(folder.File("BALLAST.BIN").c_str());

    // After a restart every saved entry is there, the last one included.
    Program program(folder);
    ASSERT_TRUE(program.Started());
    program.Key(VK_F3);
    HWND read = program.WaitForWindow("Read Entries");
    ASSERT_NE(nullptr, read);
    EXPECT_TRUE(WaitFor([&] { return GetText(read, IDC_ENTRY_TEXT) == text + "0"; }));
    PostCommand(read, IDC_LAST);
    EXPECT_TRUE(
        WaitFor([&] { return GetText(read, IDC_ENTRY_TEXT) == text + std::to_string(saved - 1); }));
    PostCommand(read, IDOK);
    EXPECT_TRUE(program.WaitForWindowGone("Read Entries"));
    // With room again, the next save lands cleanly.
    ASSERT_TRUE(TrySave(program, "Room again."));
    EXPECT_EQ((saved + 1) * sizeof(IndexRecord), folder.Read("TARNWLI.DAT").size());
}

}  // namespace
}  // namespace e2e

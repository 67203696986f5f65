// The Desk on a sealed diary: the passphrase asked before anything shows, and
// the Sealing page's seal, passphrase change and unseal with Find reading on.
#include <windows.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "desk/desk_ids.h"
#include "desk/desk_wnd.h"
#include "desk/find_page.h"
#include "desk/sealed_opening.h"
#include "desk/sealing_page.h"
#include "dialogs/passphrase_dialog.h"
#include "res/resource.h"
#include "store/sealed_diary.h"
#include "tests/gui_support/gui_support.h"
#include "tests/tool/tool_runner.h"

namespace {

std::string ReadAll(const char* name)
{
    std::ifstream in(name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class SealedDeskTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(EnsureToolkitClassesRegistered());
        const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
        folder = std::filesystem::current_path() / (std::string("sealed-") + test->name());
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
        previous = std::filesystem::current_path();
        std::ofstream(folder / "journal.txt", std::ios::binary)
            << "[2024-03-01 09:00] Fell walk\nUp the fell.\n";
        std::ofstream(folder / "secret.txt", std::ios::binary) << "tarn and fell\n";
        std::filesystem::current_path(folder);
        ASSERT_EQ(
            0,
            RunTool({"import", "--format", "jrnl", "journal.txt", "--into", "diary"}, 60).status);
        std::filesystem::current_path(folder / "diary");
    }

    void TearDown() override
    {
        if (desk && IsWindow(desk->m_hWnd))
            DestroyWindow(desk->m_hWnd);
        gui_test::PumpMessages(50);
        UseDiaryKey(nullptr);
        std::filesystem::current_path(previous);
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }

    void SealWithTheTool() const
    {
        const ToolRun sealed = RunTool(
            {"seal", "--passphrase-file", (folder / "secret.txt").string(), "--work-factor", "10"},
            60);
        ASSERT_EQ(0, sealed.status) << sealed.err;
    }

    std::filesystem::path folder;
    std::filesystem::path previous;
    CDeskWnd* desk = nullptr;
};

TEST_F(SealedDeskTest, ASealedDiaryOpensOnlyWithItsPassphraseAndCancelShowsNothing)
{
    SealWithTheTool();
    bool opened = true;
    std::string note;
    EXPECT_TRUE(gui_test::RunModal([&] { opened = OpenSealedDiaryOfTheDesk(); },
                                   {[](HWND dialog) {
                                        gui_test::SetControlText(dialog, IDC_PASSPHRASE, "not it");
                                        gui_test::PostCommand(dialog, IDOK);
                                    },
                                    [&](HWND dialog) {
                                        gui_test::PumpUntil([&] {
                                            return gui_test::ControlText(dialog,
                                                                         IDC_PASSPHRASE_NOTE) != "";
                                        });
                                        note = gui_test::ControlText(dialog, IDC_PASSPHRASE_NOTE);
                                        gui_test::PostCommand(dialog, IDCANCEL);
                                    }}));
    EXPECT_FALSE(opened) << "Cancel ends the Desk before it shows anything";
    EXPECT_EQ(kWrongPassphrase, note);

    EXPECT_TRUE(gui_test::RunModal([&] { opened = OpenSealedDiaryOfTheDesk(); }, {[](HWND dialog) {
                                       gui_test::SetControlText(dialog, IDC_PASSPHRASE,
                                                                "tarn and fell");
                                       gui_test::PostCommand(dialog, IDOK);
                                   }}));
    ASSERT_TRUE(opened);
    desk = new CDeskWnd;
    ASSERT_TRUE(desk->CreateDesk());
    auto& find = static_cast<FindPage&>(desk->Page(0));
    ASSERT_TRUE(gui_test::PumpUntil([&] { return !find.Searching(); }, 10000));
    ASSERT_EQ(1u, find.Listed().size());
    EXPECT_EQ("Fell walk\r\nUp the fell.", find.Listed()[0].text);
}

TEST_F(SealedDeskTest, TheSealingPageSealsChangesThePassphraseAndUnsealsWhileFindReadsOn)
{
    desk = new CDeskWnd;
    ASSERT_TRUE(desk->CreateDesk());
    const std::size_t index = desk->IndexOf("Sealing");
    ASSERT_LT(index, desk->PageCount());
    desk->ShowPage(index);
    auto& page = static_cast<SealingPage&>(desk->Page(index));
    page.workFactor = 10;
    HWND window = page.window;
    auto set = [&](int id, const char* text) { SetWindowTextA(GetDlgItem(window, id), text); };
    auto press = [&](int id) { SendMessageA(window, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0); };
    auto result = [&] { return gui_test::WindowText(GetDlgItem(window, IDC_SEALING_REPORT)); };
    auto done = [&] { return gui_test::PumpUntil([&] { return !page.Working(); }, 60000); };
    EXPECT_EQ(0u,
              gui_test::WindowText(GetDlgItem(window, IDC_SEAL_STATE)).find("This diary is plain"));

    set(IDC_SEAL_NEW, "tarn and fell");
    set(IDC_SEAL_AGAIN, "tarn and fel");
    press(IDC_SEAL_START);
    EXPECT_EQ("The two passphrases differ: type it again, twice.\r\n", result());
    EXPECT_FALSE(std::filesystem::exists("TARNWLK.DAT"));

    set(IDC_SEAL_NEW, "tarn and fell");
    set(IDC_SEAL_AGAIN, "tarn and fell");
    press(IDC_SEAL_START);
    ASSERT_TRUE(done());
    gui_test::PumpMessages(50);
    EXPECT_TRUE(std::filesystem::exists("TARNWLK.DAT")) << result();
    EXPECT_EQ(
        0u, gui_test::WindowText(GetDlgItem(window, IDC_SEAL_STATE)).find("This diary is sealed"));

    desk->ShowPage(0);  // Find reads the sealed diary with the new key
    auto& find = static_cast<FindPage&>(desk->Page(0));
    ASSERT_TRUE(gui_test::PumpUntil([&] { return !find.Searching(); }, 10000));
    EXPECT_EQ(1u, find.Listed().size());

    desk->ShowPage(index);
    set(IDC_CHANGE_OLD, "tarn and fell");
    set(IDC_CHANGE_NEW, "beck and ghyll");
    set(IDC_CHANGE_AGAIN, "beck and ghyll");
    press(IDC_CHANGE_START);
    ASSERT_TRUE(done());
    gui_test::PumpMessages(50);

    set(IDC_UNSEAL_PASSPHRASE, "tarn and fell");  // the old one no longer opens it
    press(IDC_UNSEAL_START);
    ASSERT_TRUE(done());
    gui_test::PumpMessages(50);
    EXPECT_TRUE(std::filesystem::exists("TARNWLK.DAT")) << result();

    set(IDC_UNSEAL_PASSPHRASE, "beck and ghyll");
    press(IDC_UNSEAL_START);
    ASSERT_TRUE(done());
    gui_test::PumpMessages(50);
    EXPECT_FALSE(std::filesystem::exists("TARNWLK.DAT")) << result();
    EXPECT_EQ(0u,
              gui_test::WindowText(GetDlgItem(window, IDC_SEAL_STATE)).find("This diary is plain"));
}

// A Cancel while the seal runs (its key derivation made long enough to press
// it) leaves the diary whole and plain, with no file of the seal beside it.
TEST_F(SealedDeskTest, CancelStopsASealWithTheDiaryLeftWholeAndPlain)
{
    desk = new CDeskWnd;
    ASSERT_TRUE(desk->CreateDesk());
    const std::size_t index = desk->IndexOf("Sealing");
    ASSERT_LT(index, desk->PageCount());
    desk->ShowPage(index);
    auto& page = static_cast<SealingPage&>(desk->Page(index));
    page.workFactor = 16;
    HWND window = page.window;
    const auto before = [] {
        std::vector<std::pair<std::string, std::uintmax_t>> files;
        for (const auto& item : std::filesystem::directory_iterator("."))
            files.emplace_back(item.path().filename().string(), item.file_size());
        return files;
    };
    const auto files = before();
    const std::string data = ReadAll("TARNWLE.DAT"), records = ReadAll("TARNWLI.DAT");
    SetWindowTextA(GetDlgItem(window, IDC_SEAL_NEW), "tarn and fell");
    SetWindowTextA(GetDlgItem(window, IDC_SEAL_AGAIN), "tarn and fell");
    SendMessageA(window, WM_COMMAND, MAKEWPARAM(IDC_SEAL_START, BN_CLICKED), 0);
    EXPECT_TRUE(IsWindowEnabled(GetDlgItem(window, IDC_SEALING_CANCEL)));
    SendMessageA(window, WM_COMMAND, MAKEWPARAM(IDC_SEALING_CANCEL, BN_CLICKED), 0);
    ASSERT_TRUE(gui_test::PumpUntil([&] { return !page.Working(); }, 60000));
    gui_test::PumpMessages(50);
    EXPECT_EQ("Cancelled: the diary is as it was.\r\n",
              gui_test::WindowText(GetDlgItem(window, IDC_SEALING_REPORT)));
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(window, IDC_SEALING_CANCEL)));
    EXPECT_EQ(before(), files) << "no key file, no new file, no swap file";
    EXPECT_EQ(ReadAll("TARNWLE.DAT"), data);
    EXPECT_EQ(ReadAll("TARNWLI.DAT"), records);
    EXPECT_EQ(0u,
              gui_test::WindowText(GetDlgItem(window, IDC_SEAL_STATE)).find("This diary is plain"));
}

}  // namespace

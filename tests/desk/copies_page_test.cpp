// The Copies page: a backup made, verified and restored through the page, plain
// and encrypted, with the tool's own words for each result.
#include <windows.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "desk/copies_page.h"
#include "desk/desk_ids.h"
#include "desk/desk_wnd.h"
#include "tests/gui_support/gui_support.h"
#include "tests/tool/tool_runner.h"

namespace {

class CopiesPageTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(EnsureToolkitClassesRegistered());
        const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
        folder = std::filesystem::current_path() / (std::string("copies-") + test->name());
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder / "backups");
        previous = std::filesystem::current_path();
        std::ofstream(folder / "journal.txt", std::ios::binary)
            << "[2024-03-01 09:00] One\nFirst.\n\n"
               "[2024-03-02 10:00] Two\nSecond.\n";
        std::filesystem::current_path(folder);
        ASSERT_EQ(
            0,
            RunTool({"import", "--format", "jrnl", "journal.txt", "--into", "diary"}, 60).status);
        std::filesystem::current_path(folder / "diary");
        desk = new CDeskWnd;
        ASSERT_TRUE(desk->CreateDesk());
        const std::size_t index = desk->IndexOf("Copies");
        ASSERT_LT(index, desk->PageCount());
        desk->ShowPage(index);
        page = static_cast<CopiesPage*>(&desk->Page(index));
        page->workFactor = 10;  // a quick key derivation
    }

    void TearDown() override
    {
        if (desk && IsWindow(desk->m_hWnd))
            DestroyWindow(desk->m_hWnd);
        gui_test::PumpMessages(50);
        std::filesystem::current_path(previous);
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }

    void Set(int id, const std::string& text) const
    {
        SetWindowTextA(GetDlgItem(page->window, id), text.c_str());
    }
    void Press(int id) const
    {
        SendMessageA(page->window, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0);
    }
    std::string Result() const
    {
        return gui_test::WindowText(GetDlgItem(page->window, IDC_COPIES_REPORT));
    }
    bool Done() const
    {
        return gui_test::PumpUntil([this] { return !page->Working(); }, 60000) &&
               (gui_test::PumpMessages(50), true);
    }
    // The one backup in the backups folder.
    std::filesystem::path OnlyBackup() const
    {
        std::filesystem::path found;
        for (const auto& item : std::filesystem::directory_iterator(folder / "backups"))
            found = item.path();
        return found;
    }

    std::filesystem::path folder;
    std::filesystem::path previous;
    CDeskWnd* desk = nullptr;
    CopiesPage* page = nullptr;
};

TEST_F(CopiesPageTest, APlainBackupIsMadeVerifiedAndRestoredThroughThePage)
{
    Set(IDC_BACKUP_DEST, (folder / "backups").string());
    Press(IDC_BACKUP_START);
    EXPECT_TRUE(IsWindowEnabled(GetDlgItem(page->window, IDC_COPIES_CANCEL)));
    ASSERT_TRUE(Done());
    EXPECT_EQ(0u, Result().find("Backed up 2 entries")) << Result();
    ASSERT_FALSE(OnlyBackup().empty());

    Set(IDC_OPEN_BACKUP, OnlyBackup().string());
    Press(IDC_VERIFY_START);
    ASSERT_TRUE(Done());
    EXPECT_NE(std::string::npos, Result().find("2 entries")) << Result();

    Set(IDC_RESTORE_INTO, (folder / "restored").string());
    Press(IDC_RESTORE_START);
    ASSERT_TRUE(Done());
    EXPECT_TRUE(std::filesystem::exists(folder / "restored" / "TARNWLE.DAT")) << Result();
    EXPECT_TRUE(std::filesystem::exists(folder / "restored" / "TARNWLI.DAT"));
}

TEST_F(CopiesPageTest, AnEncryptedBackupAsksForThePassphraseTwiceAndOpensOnlyWithIt)
{
    Set(IDC_BACKUP_DEST, (folder / "backups").string());
    SendMessageA(GetDlgItem(page->window, IDC_BACKUP_ENCRYPT), BM_SETCHECK, BST_CHECKED, 0);
    Set(IDC_BACKUP_PASSPHRASE, "tarn and fell");
    Set(IDC_BACKUP_AGAIN, "tarn and fel");
    Press(IDC_BACKUP_START);
    EXPECT_EQ("The two passphrases differ: type it again, twice.\r\n", Result());
    EXPECT_EQ("", gui_test::WindowText(GetDlgItem(page->window, IDC_BACKUP_PASSPHRASE)))
        << "the typed text is gone";
    EXPECT_TRUE(OnlyBackup().empty());

    Set(IDC_BACKUP_PASSPHRASE, "tarn and fell");
    Set(IDC_BACKUP_AGAIN, "tarn and fell");
    Press(IDC_BACKUP_START);
    ASSERT_TRUE(Done());
    EXPECT_EQ(0u, Result().find("Backed up 2 entries")) << Result();
    const std::filesystem::path backup = OnlyBackup();
    EXPECT_EQ(".age", backup.extension().string());

    Set(IDC_OPEN_BACKUP, backup.string());
    Set(IDC_OPEN_PASSPHRASE, "not it");
    Press(IDC_VERIFY_START);
    ASSERT_TRUE(Done());
    EXPECT_NE(std::string::npos, Result().find("passphrase")) << Result();

    Set(IDC_OPEN_PASSPHRASE, "tarn and fell");
    Set(IDC_RESTORE_INTO, (folder / "restored").string());
    Press(IDC_RESTORE_START);
    ASSERT_TRUE(Done());
    EXPECT_TRUE(std::filesystem::exists(folder / "restored" / "TARNWLE.DAT")) << Result();
}

TEST_F(CopiesPageTest, CancelStopsABackupWithNothingLeftBehind)
{
    Set(IDC_BACKUP_DEST, (folder / "backups").string());
    SendMessageA(GetDlgItem(page->window, IDC_BACKUP_ENCRYPT), BM_SETCHECK, BST_CHECKED, 0);
    Set(IDC_BACKUP_PASSPHRASE, "tarn and fell");
    Set(IDC_BACKUP_AGAIN, "tarn and fell");
    Press(IDC_BACKUP_START);
    Press(IDC_COPIES_CANCEL);
    ASSERT_TRUE(Done());
    EXPECT_EQ("The backup was cancelled: nothing was backed up.\r\n", Result());
    EXPECT_TRUE(std::filesystem::is_empty(folder / "backups")) << OnlyBackup().string();
}

// The key derivation made long enough to press Cancel while it runs: the
// verify and the restore of an encrypted backup stop before their first block,
// with no folder of theirs left (the restore's target and the folder above it).
TEST_F(CopiesPageTest, CancelStopsAVerifyAndARestoreWithNothingLeftBehind)
{
    page->workFactor = 16;
    Set(IDC_BACKUP_DEST, (folder / "backups").string());
    SendMessageA(GetDlgItem(page->window, IDC_BACKUP_ENCRYPT), BM_SETCHECK, BST_CHECKED, 0);
    Set(IDC_BACKUP_PASSPHRASE, "tarn and fell");
    Set(IDC_BACKUP_AGAIN, "tarn and fell");
    Press(IDC_BACKUP_START);
    ASSERT_TRUE(Done());
    const std::filesystem::path backup = OnlyBackup();
    ASSERT_FALSE(backup.empty()) << Result();
    const auto names = [](const std::filesystem::path& in) {
        std::vector<std::string> found;
        for (const auto& item : std::filesystem::directory_iterator(in))
            found.push_back(item.path().filename().string());
        return found;
    };
    const std::vector<std::string> diary = names("."), above = names(folder);

    Set(IDC_OPEN_BACKUP, backup.string());
    const struct {
        int button;
        const char* said;
    } steps[] = {
        {IDC_VERIFY_START, "The verify was cancelled: the backup was not checked to its end.\r\n"},
        {IDC_RESTORE_START, "The restore was cancelled: nothing was restored.\r\n"}};
    for (const auto& step : steps) {
        SCOPED_TRACE(step.said);
        Set(IDC_OPEN_PASSPHRASE, "tarn and fell");
        Set(IDC_RESTORE_INTO, (folder / "new" / "restored").string());
        Press(step.button);
        Press(IDC_COPIES_CANCEL);
        ASSERT_TRUE(Done());
        EXPECT_EQ(step.said, Result());
        EXPECT_EQ(names("."), diary) << "no working folder beside the diary";
        EXPECT_EQ(names(folder), above) << "no target, no folder made above it";
    }
}

}  // namespace

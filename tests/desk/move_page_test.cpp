// The Move in and out page: an import and an export through the tool's
// engines with the tool's report, and Cancel stopping a long import with
// nothing left behind.
#include <windows.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "desk/desk_ids.h"
#include "desk/desk_wnd.h"
#include "desk/move_page.h"
#include "tests/gui_support/gui_support.h"
#include "tests/tool/tool_runner.h"

namespace {

class MovePageTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(EnsureToolkitClassesRegistered());
        const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
        folder = std::filesystem::current_path() / (std::string("move-") + test->name());
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder / "diary");
        previous = std::filesystem::current_path();
        std::ofstream(folder / "journal.txt", std::ios::binary)
            << "[2024-03-01 09:00] One\nFirst.\n\n"
               "[2024-03-02 10:00] Two\nSecond.\n";
        std::filesystem::current_path(folder);
        ASSERT_EQ(
            0,
            RunTool({"import", "--format", "jrnl", "journal.txt", "--into", "start"}, 60).status);
        std::filesystem::current_path(folder / "start");
        desk = new CDeskWnd;
        ASSERT_TRUE(desk->CreateDesk());
        const std::size_t index = desk->IndexOf("Move in and out");
        ASSERT_LT(index, desk->PageCount());
        desk->ShowPage(index);
        page = static_cast<MovePage*>(&desk->Page(index));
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
    void Choose(int id, const char* name) const
    {
        SendMessageA(GetDlgItem(page->window, id), CB_SELECTSTRING, static_cast<WPARAM>(-1),
                     reinterpret_cast<LPARAM>(name));
    }
    void Press(int id) const
    {
        SendMessageA(page->window, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0);
    }
    std::string Report() const
    {
        return gui_test::WindowText(GetDlgItem(page->window, IDC_MOVE_REPORT));
    }
    bool Done() const
    {
        return gui_test::PumpUntil([this] { return !page->Working(); }, 60000) &&
               (gui_test::PumpMessages(50), true);
    }

    std::filesystem::path folder;
    std::filesystem::path previous;
    CDeskWnd* desk = nullptr;
    MovePage* page = nullptr;
};

TEST_F(MovePageTest, ImportsWithThisDiarysEntriesAndExportsWithTheToolsWords)
{
    Choose(IDC_IMPORT_FORMAT, "jrnl");
    Set(IDC_IMPORT_SOURCE, (folder / "journal.txt").string());
    Set(IDC_IMPORT_INTO, (folder / "joined").string());
    SendMessageA(GetDlgItem(page->window, IDC_IMPORT_WITH), BM_SETCHECK, BST_CHECKED, 0);
    Press(IDC_IMPORT_START);
    ASSERT_TRUE(Done());
    EXPECT_EQ(0u, Report().find("Entries read: 4\r\nEntries written: 4\r\n")) << Report();
    EXPECT_TRUE(std::filesystem::exists(folder / "joined" / "TARNWLE.DAT"));

    Choose(IDC_EXPORT_FORMAT, "json");
    Set(IDC_EXPORT_OUTPUT, (folder / "diary.json").string());
    Press(IDC_EXPORT_START);
    ASSERT_TRUE(Done());
    EXPECT_NE(std::string::npos, Report().find("Exported the diary as json")) << Report();
    std::ifstream written(folder / "diary.json", std::ios::binary);
    const std::string json((std::istreambuf_iterator<char>(written)),
                           std::istreambuf_iterator<char>());
    EXPECT_NE(std::string::npos, json.find("Second."));

    Set(IDC_IMPORT_INTO, (folder / "joined").string());  // holds a diary now
    Press(IDC_IMPORT_START);
    ASSERT_TRUE(Done());
    EXPECT_NE(std::string::npos, Report().find("joined")) << Report();
}

TEST_F(MovePageTest, ALongImportShowsHowFarItGotAndCancelLeavesNothingBehind)
{
    {
        // Daylio's rows are taken as they are read.
        std::ofstream big(folder / "big.csv", std::ios::binary);
        big << "full_date,date,weekday,time,mood,activities,note_title,note\n";
        for (int row = 0; row < 400000; ++row)
            big << "2001-01-01,January 1,Monday,10:00,good,,,Row " << row << "\n";
    }
    Choose(IDC_IMPORT_FORMAT, "daylio");
    Set(IDC_IMPORT_SOURCE, (folder / "big.csv").string());
    Set(IDC_IMPORT_INTO, (folder / "whole").string());
    Press(IDC_IMPORT_START);
    EXPECT_TRUE(IsWindowEnabled(GetDlgItem(page->window, IDC_MOVE_CANCEL)));
    ASSERT_TRUE(Done());
    EXPECT_GT(page->StepsSeen(), 0) << "the page was told how far the import got";
    EXPECT_EQ(0u, Report().find("Entries read: 400000\r\n")) << Report();

    Set(IDC_IMPORT_INTO, (folder / "never").string());
    Press(IDC_IMPORT_START);
    Press(IDC_MOVE_CANCEL);
    ASSERT_TRUE(Done());
    EXPECT_EQ("The import was cancelled: nothing was written.\r\n", Report());
    EXPECT_FALSE(std::filesystem::exists(folder / "never"));
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(page->window, IDC_MOVE_CANCEL)));
}

}  // namespace

// Tarnwell Desk's pages on a real diary: what Find lists for words, dates and
// moods, the entry shown on Enter, On this day for a Feb 29, and the names a
// screen reader reads for every control.
#include <windows.h>

#include <commctrl.h>
#include <gtest/gtest.h>
#include <oleacc.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "desk/desk_ids.h"
#include "desk/desk_wnd.h"
#include "desk/find_page.h"
#include "desk/on_this_day_page.h"
#include "res/resource.h"
#include "tests/gui_support/accessibility.h"
#include "tests/gui_support/gui_support.h"
#include "tests/tool/tool_runner.h"
#include "toolkit/help/help_file.h"

namespace {

constexpr const char* kJournal =
    "[2024-02-29 09:00] Leap day tea\n"
    "Tea in the garden with Ann.\n"
    "\n"
    "[2025-01-04 10:00] Work\n"
    "A long day at work, no tea.\n"
    "@mood_minus1\n"
    "\n"
    "[2026-01-04 08:30] Walk\n"
    "Walked by the river; coffee after.\n"
    "@mood_plus2\n";

class DeskTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(EnsureToolkitClassesRegistered());
        const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
        folder = std::filesystem::current_path() / (std::string("desk-") + test->name());
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
        previous = std::filesystem::current_path();
        std::ofstream(folder / "journal.txt", std::ios::binary) << kJournal;
        std::filesystem::current_path(folder);
        const ToolRun imported =
            RunTool({"import", "--format", "jrnl", "journal.txt", "--into", "diary"}, 60);
        ASSERT_EQ(0, imported.status) << imported.err;
        std::filesystem::current_path(folder / "diary");
        desk = new CDeskWnd;
        ASSERT_TRUE(desk->CreateDesk());
        desk->ShowWindow(SW_SHOW);
        ASSERT_TRUE(Settled());
    }

    void TearDown() override
    {
        if (desk && IsWindow(deskWindow()))
            DestroyWindow(deskWindow());
        gui_test::PumpMessages(50);
        std::filesystem::current_path(previous);
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }

    HWND deskWindow() const { return desk->m_hWnd; }
    FindPage& find() const { return static_cast<FindPage&>(desk->Page(0)); }
    OnThisDayPage& onThisDay() const
    {
        return static_cast<OnThisDayPage&>(desk->Page(desk->IndexOf("On this day")));
    }

    // Waits for both pages' searches to end.
    bool Settled() const
    {
        return gui_test::PumpUntil(
            [this] { return !find().Searching() && !onThisDay().Searching(); }, 5000);
    }

    static std::string Text(HWND page, int id)
    {
        return gui_test::WindowText(GetDlgItem(page, id));
    }

    std::vector<std::string> ListedFirstLines() const
    {
        std::vector<std::string> lines;
        HWND list = GetDlgItem(find().window, IDC_FIND_LIST);
        const int count = static_cast<int>(SendMessageA(list, LVM_GETITEMCOUNT, 0, 0));
        for (int item = 0; item < count; ++item) {
            char text[256] = {};
            LVITEMA cell{};
            cell.iSubItem = 3;
            cell.pszText = text;
            cell.cchTextMax = sizeof text;
            SendMessageA(list, LVM_GETITEMTEXTA, static_cast<WPARAM>(item),
                         reinterpret_cast<LPARAM>(&cell));
            lines.push_back(text);
        }
        return lines;
    }

    void Type(int id, const char* text) const
    {
        SetWindowTextA(GetDlgItem(find().window, id), text);
        ASSERT_TRUE(Settled());
    }

    std::filesystem::path folder;
    std::filesystem::path previous;
    CDeskWnd* desk = nullptr;
};

TEST_F(DeskTest, OpensOnFindWithTheWordBoxFocusedAndEveryEntryListed)
{
    EXPECT_EQ("Tarnwell Desk", gui_test::WindowText(deskWindow()));
    EXPECT_EQ(GetDlgItem(find().window, IDC_FIND_WORDS), GetFocus());
    EXPECT_EQ((std::vector<std::string>{"Leap day tea", "Work", "Walk"}), ListedFirstLines());
    EXPECT_EQ("3 entries", Text(find().window, IDC_FIND_COUNT));
}

TEST_F(DeskTest, FindListsTheHitsOfWordsDatesAndMoodsAndShowsTheWholeEntryOnEnter)
{
    Type(IDC_FIND_WORDS, "tea");
    EXPECT_EQ((std::vector<std::string>{"Leap day tea", "Work"}), ListedFirstLines());
    EXPECT_EQ("2 entries", Text(find().window, IDC_FIND_COUNT));

    HWND list = GetDlgItem(find().window, IDC_FIND_LIST);
    LVITEMA select{};
    select.stateMask = select.state = LVIS_SELECTED | LVIS_FOCUSED;
    SendMessageA(list, LVM_SETITEMSTATE, 0, reinterpret_cast<LPARAM>(&select));
    SetFocus(list);
    SendMessageA(deskWindow(), WM_COMMAND, MAKEWPARAM(IDOK, 0),
                 0);  // Enter, as the dialog manager sends it
    EXPECT_EQ(
        "Thu, Feb 29, 2024  09:00:00  mood 0 Neutral\r\n\r\nLeap day [[tea]]\r\n[[Tea]] in the "
        "garden with Ann.",
        Text(find().window, IDC_FIND_ENTRY));

    Type(IDC_FIND_FROM, "2025");
    EXPECT_EQ((std::vector<std::string>{"Work"}), ListedFirstLines());
    Type(IDC_FIND_WORDS, "");
    Type(IDC_FIND_TO, "2025-12");
    EXPECT_EQ((std::vector<std::string>{"Work"}), ListedFirstLines());
    Type(IDC_FIND_FROM, "");
    Type(IDC_FIND_TO, "not a date");
    EXPECT_EQ("To: not a date (YYYY-MM-DD, YYYY-MM or YYYY)", Text(find().window, IDC_FIND_COUNT));
    Type(IDC_FIND_TO, "");

    HWND mood = GetDlgItem(find().window, IDC_FIND_MOOD);
    SendMessageA(mood, CB_SETCURSEL, 5, 0);  // +2 Happy
    SendMessageA(find().window, WM_COMMAND, MAKEWPARAM(IDC_FIND_MOOD, CBN_SELCHANGE),
                 reinterpret_cast<LPARAM>(mood));
    ASSERT_TRUE(Settled());
    EXPECT_EQ((std::vector<std::string>{"Walk"}), ListedFirstLines());
    EXPECT_EQ("1 entry", Text(find().window, IDC_FIND_COUNT));
}

TEST_F(DeskTest, ANewerSearchOvertakesTheOneBeforeIt)
{
    SetWindowTextA(GetDlgItem(find().window, IDC_FIND_WORDS), "t");
    SetWindowTextA(GetDlgItem(find().window, IDC_FIND_WORDS), "te");
    SetWindowTextA(GetDlgItem(find().window, IDC_FIND_WORDS), "walked");
    ASSERT_TRUE(Settled());
    EXPECT_EQ((std::vector<std::string>{"Walk"}), ListedFirstLines());
}

TEST_F(DeskTest, OnThisDayShowsFeb29OnFeb28OfOtherYearsNewestFirst)
{
    desk->ShowPage(desk->IndexOf("On this day"));
    EXPECT_EQ(GetDlgItem(onThisDay().window, IDC_DAY_DATE), GetFocus());
    SetWindowTextA(GetDlgItem(onThisDay().window, IDC_DAY_DATE), "2027-02-28");
    ASSERT_TRUE(Settled());
    ASSERT_EQ(1u, onThisDay().Shown().size());
    EXPECT_NE(std::string::npos,
              Text(onThisDay().window, IDC_DAY_ENTRIES).find("Tea in the garden"));
    SetWindowTextA(GetDlgItem(onThisDay().window, IDC_DAY_DATE), "2027-01-04");
    ASSERT_TRUE(Settled());
    const std::string shown = Text(onThisDay().window, IDC_DAY_ENTRIES);
    EXPECT_EQ("2 entries", Text(onThisDay().window, IDC_DAY_COUNT));
    EXPECT_LT(shown.find("Walked by the river"), shown.find("A long day at work"))
        << "newest first";
}

TEST_F(DeskTest, AnEntrySavedMeanwhileIsFoundOnRefresh)
{
    std::filesystem::current_path(folder);
    std::ofstream(folder / "more.txt", std::ios::binary)
        << "[2026-06-01 12:00] Later tea\nMore tea.\n";
    const ToolRun imported = RunTool(
        {"import", "--format", "jrnl", "more.txt", "--into", "merged", "--with", "diary"}, 60);
    ASSERT_EQ(0, imported.status) << imported.err;
    std::filesystem::current_path(folder / "merged");
    PostMessageA(deskWindow(), WM_KEYDOWN, VK_F5, 0);
    MSG message;
    while (PeekMessageA(&message, nullptr, 0, 0,
                        PM_REMOVE)) {  // through the window's own key handling
        if (!desk->PreTranslateMessage(&message)) {
            TranslateMessage(&message);
            DispatchMessageA(&message);
        }
    }
    ASSERT_TRUE(Settled());
    EXPECT_EQ((std::vector<std::string>{"Leap day tea", "Work", "Walk", "Later tea"}),
              ListedFirstLines());
}

TEST_F(DeskTest, EveryControlOfEveryPageHasANameAndARole)
{
    for (std::size_t page = 0; page < desk->PageCount(); ++page) {
        for (HWND control = GetWindow(desk->Page(page).window, GW_CHILD); control;
             control = GetWindow(control, GW_HWNDNEXT)) {
            const gui_test::AccessibleReading read = gui_test::ReadAccessible(control);
            SCOPED_TRACE("control " + std::to_string(GetDlgCtrlID(control)) + " of page " +
                         std::to_string(page) + ": \"" + gui_test::WindowText(control) + "\"");
            EXPECT_TRUE(read.found);
            if (GetDlgCtrlID(control) == IDC_FIND_COUNT || GetDlgCtrlID(control) == IDC_DAY_COUNT)
                continue;  // a line of text that says what it holds
            EXPECT_FALSE(read.name.empty());
            EXPECT_NE(ROLE_SYSTEM_CLIENT, read.role);
        }
    }
    const gui_test::AccessibleReading words =
        gui_test::ReadAccessible(GetDlgItem(find().window, IDC_FIND_WORDS));
    EXPECT_EQ("Words", words.name);
    EXPECT_EQ(ROLE_SYSTEM_TEXT, words.role);
    EXPECT_EQ("Mood", gui_test::ReadAccessible(GetDlgItem(find().window, IDC_FIND_MOOD)).name);
    EXPECT_EQ("Entries found",
              gui_test::ReadAccessible(GetDlgItem(find().window, IDC_FIND_LIST)).name);
    EXPECT_EQ("The entry",
              gui_test::ReadAccessible(GetDlgItem(find().window, IDC_FIND_ENTRY)).name);
}

TEST(DeskHelp, F1sTopicInTheHelpFileBesideTheProgramsSaysWhatEachPageDoes)
{
    HelpFile file;
    ASSERT_EQ(HelpFileError::None, LoadHelpFile(TARNWELL_HELP_FILE, file));
    const HelpTopic* topic = file.Find(HELP_CONTEXT_DESK);
    ASSERT_NE(nullptr, topic);
    EXPECT_EQ("Tarnwell Desk", topic->title);
    for (const char* page : {"Find:", "On this day:", "Copies:", "Move in and out:"})
        EXPECT_NE(std::string::npos, topic->body.find(page)) << page;
}

}  // namespace

// Not a test: makes the README's pictures of Tarnwell Desk. Run by hand under Xvfb with
//   TARNWELL_SCREENSHOTS=<folder> wine64 desk_tests.exe --gtest_also_run_disabled_tests
//       --gtest_filter='*DeskScreenshots*'
// in build/windows/test-scratch, then turn each BMP into PNG (convert page.bmp page.png).
#include <windows.h>

#include <commctrl.h>
#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "desk/desk_ids.h"
#include "desk/desk_wnd.h"
#include "desk/find_page.h"
#include "tests/gui_support/gui_support.h"
#include "tests/gui_support/screen_capture.h"
#include "tests/tool/tool_runner.h"

namespace {

constexpr const char* kWeeks =
    "[2025-01-04 08:10] Rain all morning\nThe bus was late; tea at the station.\n@mood_minus1\n\n"
    "[2025-06-14 19:30] Garden fence\nFinished the fence with Sam. A good evening.\n@mood_plus1\n\n"
    "[2026-01-04 07:45] A walk by the tarn\nCold and bright. We walked round the tarn and back for "
    "tea.\n"
    "@mood_plus2\n\n"
    "[2026-03-02 21:00] Dentist\nNot the best day.\n@mood_minus2\n\n"
    "[2026-09-12 12:15] Market\nMarket, then friends for dinner; we walked home.\n@mood_plus2\n";

TEST(DeskScreenshots, DISABLED_OfEveryPage)
{
    const char* target = std::getenv("TARNWELL_SCREENSHOTS");
    ASSERT_NE(nullptr, target);
    ASSERT_TRUE(EnsureToolkitClassesRegistered());
    const std::filesystem::path folder = std::filesystem::current_path() / "desk-screenshots";
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    std::ofstream(folder / "weeks.txt", std::ios::binary) << kWeeks;
    std::filesystem::current_path(folder);
    ASSERT_EQ(0,
              RunTool({"import", "--format", "jrnl", "weeks.txt", "--into", "diary"}, 60).status);
    std::filesystem::current_path(folder / "diary");
    auto* desk = new CDeskWnd;
    ASSERT_TRUE(desk->CreateDesk());
    SetWindowPos(desk->m_hWnd, nullptr, 0, 0, 800, 560, SWP_NOZORDER);
    desk->ShowWindow(SW_SHOW);
    HWND find = desk->Page(0).window;
    SetWindowTextA(GetDlgItem(find, IDC_FIND_WORDS), "walk");
    gui_test::PumpUntil([&] { return !static_cast<FindPage&>(desk->Page(0)).Searching(); });
    HWND list = GetDlgItem(find, IDC_FIND_LIST);
    LVITEMA select{};
    select.stateMask = select.state = LVIS_SELECTED | LVIS_FOCUSED;
    SendMessageA(list, LVM_SETITEMSTATE, 0, reinterpret_cast<LPARAM>(&select));
    SetFocus(list);
    SendMessageA(desk->m_hWnd, WM_COMMAND, MAKEWPARAM(IDOK, 0), 0);
    const std::string out = std::string("Z:") + target + "\\";
    for (std::size_t page = 0; page < desk->PageCount(); ++page) {
        if (page > 0) {
            desk->ShowPage(page);
            if (page == desk->IndexOf("On this day"))
                SetWindowTextA(GetDlgItem(desk->Page(page).window, IDC_DAY_DATE), "2027-01-04");
        }
        gui_test::PumpMessages(800);
        std::string name = desk->Page(page).Title();
        for (char& c : name)
            c = c == ' ' ? '-' : static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        gui_test::SaveWindowAsBmp(desk->m_hWnd, out + "desk-" + name + ".bmp");
    }
    DestroyWindow(desk->m_hWnd);
    gui_test::PumpMessages(50);
}

}  // namespace

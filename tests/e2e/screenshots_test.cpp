// Not a test: makes the README's screenshots. Run by hand under Xvfb with
//   TARNWELL_SCREENSHOTS=<folder> wine64 e2e_tests.exe --gtest_also_run_disabled_tests
//       --gtest_filter='*Screenshots*'
// then turn the BMP files into PNG (ImageMagick: convert shot.bmp shot.png). With
// TARNWELL_SCREENSHOT_HOLD_MS set it keeps the frame up that long at the end, for
//   import -window root -crop 800x600+0+0 frame.png
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "res/resource.h"
#include "tests/e2e/program_driver.h"
#include "tests/gui_support/screen_capture.h"

namespace e2e {
namespace {

TEST(Screenshots, DISABLED_OfTheFrameWithTheGraphAndTheAddAndReadDialogs)
{
    const char* target = std::getenv("TARNWELL_SCREENSHOTS");
    ASSERT_NE(nullptr, target);
    const std::string folderOut = std::string("Z:") + target + "\\";
    DiaryFolder folder;
    Program program(folder);
    ASSERT_TRUE(program.Started());
    SetWindowPos(program.frame(), nullptr, 0, 0, 800, 600, SWP_NOZORDER);
    const struct {
        const char* text;
        int mood;
    } week[] = {{"Monday. Rain, and the bus was late.", IDC_MOOD_M1},
                {"Tuesday. Finished the garden fence.", IDC_MOOD_P1},
                {"Wednesday. A long walk by the tarn with Sam.", IDC_MOOD_P2},
                {"Thursday. Dentist.", IDC_MOOD_M2},
                {"Friday. Quiet day at work.", IDC_MOOD_0},
                {"Saturday. Market, then friends for dinner.", IDC_MOOD_P2},
                {"Sunday. Read all afternoon.", IDC_MOOD_P1}};
    for (const auto& day : week) {
        HWND add = FillAddDialog(program, day.text, day.mood);
        ASSERT_NE(nullptr, add);
        if (&day == &week[6]) {
            Sleep(300);
            gui_test::SaveWindowAsBmp(add, folderOut + "add-entry.bmp");
        }
        PostCommand(add, IDOK);
        ASSERT_TRUE(program.WaitForWindowGone("Add New Entry"));
    }
    program.Key(VK_F3);
    HWND read = program.WaitForWindow("Read Entries");
    ASSERT_NE(nullptr, read);
    PostCommand(read, IDC_NEXT);
    PostCommand(read, IDC_NEXT);
    Sleep(500);
    gui_test::SaveWindowAsBmp(read, folderOut + "read-entries.bmp");
    PostCommand(read, IDOK);
    ASSERT_TRUE(program.WaitForWindowGone("Read Entries"));
    program.Key(VK_F4);
    ASSERT_TRUE(WaitFor([&] { return program.GraphWindow() != nullptr; }));
    Sleep(500);
    gui_test::SaveWindowAsBmp(program.frame(), folderOut + "frame-with-graph.bmp");
    // The About box and the help window, to look at (at another DPI too).
    program.Command(IDM_ABOUT);
    HWND about = program.WaitForWindow("About Tarnwell");
    ASSERT_NE(nullptr, about);
    Sleep(1500);
    gui_test::SaveWindowAsBmp(about, folderOut + "about.bmp");
    PostCommand(about, IDOK);
    ASSERT_TRUE(program.WaitForWindowGone("About Tarnwell"));
    program.Command(IDM_HELP_CONTENTS);
    HWND help = nullptr;
    ASSERT_TRUE(WaitFor([&] { return (help = FindWindowA("TarnwellToolkitHelp", nullptr)); }));
    Sleep(500);
    gui_test::SaveWindowAsBmp(help, folderOut + "help.bmp");
    PostMessageA(help, WM_CLOSE, 0, 0);
    // Time for a screenshot of the whole display from outside (ImageMagick's import).
    if (const char* hold = std::getenv("TARNWELL_SCREENSHOT_HOLD_MS"))
        Sleep(static_cast<DWORD>(std::atoi(hold)));
}

}  // namespace
}  // namespace e2e

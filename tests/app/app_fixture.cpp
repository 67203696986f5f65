/*
 * Runs the program's own application object through start-up, message loop and teardown, once or
 * more in a test. RunProgram starts the frame and adds a closing step after the caller's steps,
 * while Key and Command post their messages to that frame from within a step. theApp outlives each
 * test, so TearDown destroys a frame that is still there before the diary's own teardown.
 */
#include "tests/app/app_fixture.h"

#include <cstring>

#include "settings/settings_file.h"
#include "store/byte_operations.h"
#include "store/diary_format.h"

CMainApp theApp;

namespace app_test {

void AppTest::SetUp()
{
    DiaryTest::SetUp();
    graphDirty = 0;
}

void AppTest::TearDown()
{
    if (theApp.m_pMainWnd)
        theApp.m_pMainWnd->DestroyWindow();
    gui_test::PumpMessages(50);
    DiaryTest::TearDown();
}

void AppTest::StoreLogin(const std::string& name, const std::string& password,
                         int32_t startMinimized)
{
    Settings stored{};
    // The zeroed record and the one byte held back keep a terminator after a name that is too
    // long.
    std::strncpy(stored.userName, name.c_str(), sizeof stored.userName - 1);
    std::strncpy(stored.password, password.c_str(), sizeof stored.password - 1);
    ScrambleBytes(stored.password, std::strlen(stored.password));
    stored.startMinimized = startMinimized;
    testing_support::WriteFileBytes(
        "TARNWL.CFG", std::string(reinterpret_cast<const char*>(&stored), sizeof stored));
}

bool AppTest::RunProgram(std::vector<gui_test::DialogStep> steps, int showCommand)
{
    theApp.m_nCmdShow = showCommand;
    theApp.InitInstance();
    steps.push_back([](HWND) {
        if (theApp.m_pMainWnd)
            theApp.m_pMainWnd->DestroyWindow();
    });
    return gui_test::RunLoopSteps([] { theApp.Run(); }, std::move(steps));
}

void AppTest::Key(UINT virtualKey) const
{
    PostMessageA(frameWindow(), WM_KEYDOWN, virtualKey, 1);
    PostMessageA(frameWindow(), WM_KEYUP, virtualKey, 0xC0000001);
}

void AppTest::Command(UINT id) const
{
    PostMessageA(frameWindow(), WM_COMMAND, MAKEWPARAM(id, 0), 0);
}

std::string ApplicationName() { return "app_tests"; }

}  // namespace app_test

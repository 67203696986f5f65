// The real application object and main frame over a diary in a fresh folder,
// driven from inside the toolkit's message loop.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "app/main_app.h"
#include "app/main_wnd.h"
#include "tests/gui_support/gui_support.h"
#include "tests/support/diary_fixture.h"

namespace app_test {

class AppTest : public testing_support::DiaryTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // Writes TARNWL.CFG with that name and password (plain; scrambled here).
    void StoreLogin(const std::string& name, const std::string& password,
                    int32_t startMinimized = 0);

    // InitInstance, then the toolkit's loop with the steps; a last step ends the frame
    // when the steps leave it open. Answers whether every step ran.
    bool RunProgram(std::vector<gui_test::DialogStep> steps, int showCommand = SW_SHOWNORMAL);

    CMainWnd* frame() const { return static_cast<CMainWnd*>(theApp.m_pMainWnd); }
    HWND frameWindow() const { return theApp.m_pMainWnd ? theApp.m_pMainWnd->m_hWnd : nullptr; }
    void Key(UINT virtualKey) const;
    void Command(UINT id) const;
};

// The caption every frame message box without its own caption gets.
std::string ApplicationName();

}  // namespace app_test

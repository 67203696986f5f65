#include "tests/desk/desk_on_diary.h"

#include <fstream>

#include "tests/gui_support/gui_support.h"
#include "tests/tool/tool_runner.h"

void DeskOnDiary::OpenDesk(const std::string& journal)
{
    ASSERT_TRUE(EnsureToolkitClassesRegistered());
    const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
    folder = std::filesystem::current_path() /
             (std::string("desk-") + test->test_suite_name() + "-" + test->name());
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    previous = std::filesystem::current_path();
    std::ofstream(folder / "journal.txt", std::ios::binary) << journal;
    std::filesystem::current_path(folder);
    const ToolRun imported =
        RunTool({"import", "--format", "jrnl", "journal.txt", "--into", "diary"}, 60);
    ASSERT_EQ(0, imported.status) << imported.err;
    std::filesystem::current_path(DiaryFolder());
    desk = new CDeskWnd;
    ASSERT_TRUE(desk->CreateDesk());
    desk->ShowWindow(SW_SHOW);
}

void DeskOnDiary::TearDown()
{
    if (desk && IsWindow(desk->m_hWnd))
        DestroyWindow(desk->m_hWnd);
    gui_test::PumpMessages(50);
    if (!previous.empty())
        std::filesystem::current_path(previous);
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
}

void DeskOnDiary::Key(HWND target, UINT message, WPARAM key) const
{
    const LPARAM altHeld = message == WM_SYSCHAR || message == WM_SYSKEYDOWN ? 1 << 29 : 0;
    PostMessageA(target, message, key, 1 | altHeld);
    MSG posted;
    while (PeekMessageA(&posted, nullptr, 0, 0, PM_REMOVE)) {
        if (!desk->PreTranslateMessage(&posted)) {
            TranslateMessage(&posted);
            DispatchMessageA(&posted);
        }
    }
}

void DeskOnDiary::PressAltKey(HWND target, char letter) const
{
    Key(target, WM_SYSCHAR, static_cast<WPARAM>(static_cast<unsigned char>(letter)));
}

// The toolkit's window classes: each carries the application icon, and a class the system
// refuses is reported.
#include <gtest/gtest.h>

#include <string>

#include "test_frame.h"
#include "toolkit/help/help_window.h"
#include "toolkit/window_class.h"

namespace {

// The numbered icon this test program and its icon-only library hold.
constexpr WORD kNumberedIconId = 700;

LPCSTR NumberedIcon() { return MAKEINTRESOURCEA(kNumberedIconId); }

HICON ClassIcon(HWND hwnd) { return reinterpret_cast<HICON>(GetClassLongPtrA(hwnd, GCLP_HICON)); }

HICON SystemApplicationIcon()
{
    return LoadIconA(nullptr, reinterpret_cast<LPCSTR>(IDI_APPLICATION));
}

class WindowClassTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        CloseHelpWindows();
        CloseMainFrame();
    }
};

TEST_F(WindowClassTest, EveryToolkitWindowClassCarriesTheNamedApplicationIcon)
{
    HINSTANCE module = GetModuleHandleA(nullptr);
    HICON named = LoadIconA(module, "APPICON");
    ASSERT_NE(nullptr, named);
    ASSERT_NE(LoadIconA(module, NumberedIcon()), named) << "the test program holds both icons";

    TestFrame* frame = OpenMainFrame();
    auto* child = new CMDIChildWnd;
    ASSERT_TRUE(child->Create(nullptr, "Child"));
    const HelpTopic topic{100, "Title", "Body"};
    HWND help = ShowHelpWindow(frame->m_hWnd, topic);
    HWND popup = ShowHelpPopup(frame->m_hWnd, topic);

    struct Case {
        const char* kind;
        HWND hwnd;
    };
    const Case cases[] = {
        {"frame", frame->m_hWnd},
        {"MDI child", child->m_hWnd},
        {"help window", help},
        {"help pop-up", popup},
    };
    for (const Case& c : cases) {
        ASSERT_NE(nullptr, c.hwnd) << c.kind;
        EXPECT_EQ(named, ClassIcon(c.hwnd)) << c.kind;
    }
}

TEST(ApplicationIcon, FallsBackToIcon700AndThenToTheSystemsIcon)
{
    std::string numberedOnly = ModuleFolder() + "toolkit_test_numbered_icon.dll";
    HMODULE withNumbered =
        LoadLibraryA(numberedOnly.c_str());  // no code runs: it has no entry point
    ASSERT_NE(nullptr, withNumbered) << numberedOnly;
    HICON numbered = LoadIconA(withNumbered, NumberedIcon());
    ASSERT_NE(nullptr, numbered);
    EXPECT_EQ(numbered, LoadApplicationIcon(withNumbered, kNumberedIconId));
    EXPECT_NE(SystemApplicationIcon(), numbered);

    EXPECT_EQ(SystemApplicationIcon(),
              LoadApplicationIcon(GetModuleHandleA("kernel32.dll"), kNumberedIconId))
        << "a module with neither icon";
    FreeLibrary(withNumbered);
}

TEST(WindowClass, RegistersOnceAndReportsAClassTheSystemRefuses)
{
    const char name[] = "TarnwellToolkitTestClass";
    ASSERT_TRUE(RegisterToolkitClass(name, DefWindowProcA, 0, COLOR_WINDOW));
    EXPECT_TRUE(RegisterToolkitClass(name, DefWindowProcA, 0, COLOR_WINDOW))
        << "already there is fine";
    WNDCLASSEXA registered{};
    registered.cbSize = sizeof registered;
    ASSERT_TRUE(GetClassInfoExA(GetModuleHandleA(nullptr), name, &registered));
    EXPECT_EQ(LoadIconA(GetModuleHandleA(nullptr), "APPICON"), registered.hIcon);
    UnregisterClassA(name, GetModuleHandleA(nullptr));

    // Class names are atoms, which hold at most 255 characters.
    const std::string overlong(300, 'x');
    EXPECT_FALSE(RegisterToolkitClass(overlong.c_str(), DefWindowProcA, 0, COLOR_WINDOW));
}

}  // namespace

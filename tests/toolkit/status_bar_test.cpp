// The frame's status bar: pane texts and layout, key indicators at idle, menu prompts.
#include <gtest/gtest.h>

#include "test_frame.h"

#include <commctrl.h>

#include <cstring>
#include "tests/gui_support/gui_support.h"

namespace {

enum Pane { kMessage, kNum, kCaps, kIns };

const UINT kSecondBarId = 0xE802;

// A bar with a message map of its own, counting what reaches it and when it is deleted.
class CountingBar : public CStatusBar {
public:
    CountingBar() { ++live; }
    ~CountingBar() override { --live; }
    void OnSize(UINT type, int cx, int cy)
    {
        ++sizes;
        CWnd::OnSize(type, cx, cy);
    }
    int sizes = 0;
    static int live;

    DECLARE_MESSAGE_MAP()
};

int CountingBar::live = 0;

BEGIN_MESSAGE_MAP(CountingBar, CStatusBar)
    ON_WM_SIZE()
END_MESSAGE_MAP()

// Another party's subclass of a window, counting the messages it sees.
int messagesSeenByOtherSubclass = 0;
LRESULT CALLBACK OtherSubclass(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR,
                               DWORD_PTR)
{
    ++messagesSeenByOtherSubclass;
    if (message == WM_NCDESTROY)
        RemoveWindowSubclass(hwnd, OtherSubclass, 7);
    return DefSubclassProc(hwnd, message, wParam, lParam);
}

std::string ControlText(HWND bar, int part)
{
    char text[64] = {};
    SendMessageA(bar, SB_GETTEXTA, part, reinterpret_cast<LPARAM>(text));
    return text;
}

RECT PaneRect(CStatusBar* bar, int index)
{
    RECT rect{};
    SendMessageA(bar->m_hWnd, SB_GETRECT, index, reinterpret_cast<LPARAM>(&rect));
    return rect;
}

int TextWidth(HWND bar, const char* text)
{
    HDC dc = GetDC(bar);
    HFONT font = reinterpret_cast<HFONT>(SendMessageA(bar, WM_GETFONT, 0, 0));
    HGDIOBJ previous = SelectObject(dc, font ? font : GetStockObject(DEFAULT_GUI_FONT));
    SIZE size{};
    GetTextExtentPoint32A(dc, text, static_cast<int>(strlen(text)), &size);
    SelectObject(dc, previous);
    ReleaseDC(bar, dc);
    return size.cx;
}

class StatusBarTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        gui_test::SetLockKey(VK_NUMLOCK, false);
        gui_test::SetLockKey(VK_CAPITAL, false);
        frame = OpenMainFrame();
        bar = frame->statusBar;
    }
    void TearDown() override
    {
        CloseMainFrame();
        gui_test::SetLockKey(VK_NUMLOCK, false);
        gui_test::SetLockKey(VK_CAPITAL, false);
    }

    // Runs the toolkit's loop so its idle update sees the lock keys, then checks the panes.
    void ExpectIndicatorsAfterIdle(bool numLock, bool capsLock)
    {
        gui_test::RunLoopSteps([] { testApp.Run(); },
                               {[&](HWND) {
                                    gui_test::SetLockKey(VK_NUMLOCK, numLock);
                                    gui_test::SetLockKey(VK_CAPITAL, capsLock);
                                },
                                [&](HWND) {
                                    EXPECT_EQ(numLock ? "NUM" : "", PaneText(bar, kNum));
                                    EXPECT_EQ(capsLock ? "CAPS" : "", PaneText(bar, kCaps));
                                    EXPECT_EQ("INS", PaneText(bar, kIns));
                                    PostQuitMessage(0);
                                }});
    }

    TestFrame* frame = nullptr;
    CStatusBar* bar = nullptr;
};

TEST_F(StatusBarTest, PanesReadMessageThenIndicatorsEachAsWideAsItsText)
{
    ASSERT_EQ(4, static_cast<int>(SendMessageA(bar->m_hWnd, SB_GETPARTS, 0, 0)));
    EXPECT_EQ(AFX_IDW_STATUS_BAR, GetDlgCtrlID(bar->m_hWnd));
    EXPECT_EQ("F5 - Ping", PaneText(bar, kMessage));
    EXPECT_EQ("INS", PaneText(bar, kIns));
    EXPECT_EQ(SBT_NOBORDERS,
              HIWORD(SendMessageA(bar->m_hWnd, SB_GETTEXTLENGTHA, kMessage, 0)) & SBT_NOBORDERS);

    RECT client;
    GetClientRect(bar->m_hWnd, &client);
    const char* texts[] = {"NUM", "CAPS", "INS"};
    int indicatorsWidth = 0;
    for (int pane = kNum; pane <= kIns; ++pane) {
        RECT rect = PaneRect(bar, pane);
        int text = TextWidth(bar->m_hWnd, texts[pane - 1]);
        EXPECT_GE(rect.right - rect.left, text) << texts[pane - 1];
        EXPECT_LE(rect.right - rect.left, text + 14) << texts[pane - 1];
        EXPECT_GE(rect.left, PaneRect(bar, pane - 1).right - 2) << "panes in order";
        indicatorsWidth += rect.right - rect.left;
    }
    EXPECT_GE(PaneRect(bar, kMessage).right, client.right - indicatorsWidth - 8)
        << "message pane takes the rest";

    // Still so after the frame changes size.
    SetWindowPos(frame->m_hWnd, nullptr, 0, 0, 700, 300, SWP_NOZORDER | SWP_NOMOVE);
    GetClientRect(bar->m_hWnd, &client);
    EXPECT_GE(PaneRect(bar, kMessage).right, client.right - indicatorsWidth - 8);
}

TEST_F(StatusBarTest, NumAndCapsFollowTheLockKeysAtIdleAndInsAlwaysShows)
{
    ExpectIndicatorsAfterIdle(false, true);
    ExpectIndicatorsAfterIdle(true, false);
    ExpectIndicatorsAfterIdle(true, true);
    ExpectIndicatorsAfterIdle(false, false);
}

TEST_F(StatusBarTest, HintStaysThroughCommandsAndGoesBlankAfterTheFirstMenu)
{
    HWND hwnd = frame->m_hWnd;
    HMENU file = GetSubMenu(GetMenu(hwnd), 0);
    gui_test::RunLoopSteps([] { testApp.Run(); }, {[&](HWND) {
                                                       PostMessageA(hwnd, WM_KEYDOWN, VK_F5, 1);
                                                       PostMessageA(hwnd, WM_COMMAND, IDM_PING, 0);
                                                   },
                                                   [&](HWND) {
                                                       EXPECT_EQ(2, frame->pings);
                                                       EXPECT_EQ("F5 - Ping",
                                                                 PaneText(bar, kMessage));
                                                       PostQuitMessage(0);
                                                   }});

    struct Step {
        WPARAM wParam;
        HMENU menu;
        const char* expected;
    };
    const Step steps[] = {
        {MAKEWPARAM(0, MF_POPUP | MF_HILITE), GetMenu(hwnd), ""},  // the pop-up's title
        {MAKEWPARAM(IDM_WITH_PROMPT, MF_HILITE), file, "Runs the command with a prompt"},
        {MAKEWPARAM(IDM_PING, MF_HILITE), file, ""},  // no prompt string
        {MAKEWPARAM(IDM_WITH_PROMPT, MF_HILITE), file, "Runs the command with a prompt"},
        {MAKEWPARAM(SC_CLOSE, MF_HILITE | MF_SYSMENU), GetSystemMenu(hwnd, FALSE), ""},
        {MAKEWPARAM(0, 0xFFFF), nullptr, ""},  // menu closed: idle message
    };
    for (const Step& step : steps) {
        SendMessageA(hwnd, WM_MENUSELECT, step.wParam, reinterpret_cast<LPARAM>(step.menu));
        EXPECT_EQ(step.expected, PaneText(bar, kMessage)) << LOWORD(step.wParam);
    }
    frame->SetMessageText("again");
    SendMessageA(hwnd, WM_EXITMENULOOP, FALSE, 0);
    EXPECT_EQ("", PaneText(bar, kMessage)) << "no idle message among the resources";
}

TEST_F(StatusBarTest, ARealMenuOpenedFromTheKeyboardBlanksTheHint)
{
    HWND hwnd = frame->m_hWnd;
    std::string whileOpen = "unread";
    gui_test::RunLoopSteps([] { testApp.Run(); },
                           {[&](HWND) { PostMessageA(hwnd, WM_SYSCOMMAND, SC_KEYMENU, 'f'); },
                            [&](HWND) {
                                whileOpen = PaneText(bar, kMessage);
                                EndMenu();
                            },
                            [&](HWND) { PostQuitMessage(0); }});
    EXPECT_EQ("", whileOpen) << "the menu loop ran the steps";
    EXPECT_EQ("", PaneText(bar, kMessage));
}

TEST_F(StatusBarTest, ABarsMessageMapSeesTheControlsMessagesBeforeTheControlDoes)
{
    EXPECT_EQ(bar, CStatusBar::FromHandle(GetDlgItem(frame->m_hWnd, AFX_IDW_STATUS_BAR)))
        << "the frame's own bar";
    CountingBar::live = 0;
    auto* counting = new CountingBar;
    ASSERT_TRUE(counting->Create(frame, WS_CHILD | WS_VISIBLE | CBRS_BOTTOM, kSecondBarId));
    HWND hwnd = counting->m_hWnd;
    EXPECT_EQ(counting, CStatusBar::FromHandle(hwnd));

    SetWindowPos(hwnd, nullptr, 0, 0, 50, 10, SWP_NOZORDER);
    int before = counting->sizes;
    SendMessageA(hwnd, WM_SIZE, 0, 0);
    EXPECT_EQ(before + 1, counting->sizes);
    RECT client{}, placed{};
    GetClientRect(frame->m_hWnd, &client);
    GetWindowRect(hwnd, &placed);
    MapWindowPoints(nullptr, frame->m_hWnd, reinterpret_cast<POINT*>(&placed), 2);
    EXPECT_EQ(client.right, placed.right - placed.left)
        << "the control laid itself out after the map's handler";
    EXPECT_EQ(client.bottom, placed.bottom);

    DestroyWindow(hwnd);
    EXPECT_EQ(0, CountingBar::live) << "the bar goes with its window";
    EXPECT_EQ(nullptr, CStatusBar::FromHandle(hwnd));
}

TEST_F(StatusBarTest, DeletingABarWhoseWindowLivesLeavesTheControlAndLaterSubclassesWorking)
{
    CountingBar::live = 0;
    auto* counting = new CountingBar;
    ASSERT_TRUE(counting->Create(frame, WS_CHILD | WS_VISIBLE | CBRS_BOTTOM, kSecondBarId));
    HWND hwnd = counting->m_hWnd;
    ASSERT_TRUE(SetWindowSubclass(hwnd, OtherSubclass, 7, 0));

    delete counting;
    EXPECT_EQ(nullptr, CStatusBar::FromHandle(hwnd));
    EXPECT_EQ(0, GetWindowLongPtrA(hwnd, GWLP_USERDATA));
    messagesSeenByOtherSubclass = 0;
    SendMessageA(hwnd, SB_SETTEXTA, 0, reinterpret_cast<LPARAM>("still a status bar"));
    SendMessageA(hwnd, WM_SIZE, 0, 0);
    EXPECT_EQ("still a status bar", ControlText(hwnd, 0));
    EXPECT_GE(messagesSeenByOtherSubclass, 3) << "the later subclass stays in the chain";
    DestroyWindow(hwnd);
    EXPECT_FALSE(IsWindow(hwnd));
}

}  // namespace

// The frame's command table, accelerators, message-map chain, closing and message boxes.
#include <gtest/gtest.h>

#include "test_frame.h"
#include "tests/gui_support/gui_support.h"

namespace {

// A key press as the system queues it for the focused frame.
void PostKey(HWND hwnd, UINT key)
{
    // The low bits hold a repeat count of 1. The key is posted, not sent, because accelerators are
    // translated from messages a loop takes off the queue; a sent key would go straight to the
    // window procedure and bypass the table.
    PostMessageA(hwnd, WM_KEYDOWN, key, 1);
    // A release carries bits 30 and 31 as well as the repeat count, since the key was down before
    // and is now going up.
    PostMessageA(hwnd, WM_KEYUP, key, 0xC0000001);
}

// A high word of 0 and a null lParam mark the command as coming from a menu. An accelerator would
// put 1 in the high word, and a control would pass its handle.
void PostMenuCommand(HWND hwnd, UINT id) { PostMessageA(hwnd, WM_COMMAND, MAKEWPARAM(id, 0), 0); }

class FrameTest : public ::testing::Test {
protected:
    // This also runs after tests that have already destroyed the frame, so CloseMainFrame has to
    // accept that none is open.
    void TearDown() override { CloseMainFrame(); }
};

TEST_F(FrameTest, MenuCommandsAndAcceleratorsReachTheHandlersThroughTheLoop)
{
    TestFrame* frame = OpenMainFrame();
    HWND hwnd = frame->m_hWnd;
    ASSERT_NE(nullptr, GetMenu(hwnd));
    EXPECT_EQ(IDM_PING, static_cast<int>(GetMenuItemID(GetSubMenu(GetMenu(hwnd), 0), 0)));

    // The first step only queues input and the second checks it after the loop has dispatched it.
    // The menu command and F5 each add one ping, giving 2, F6 counts once in acceleratorOnly, and
    // F7 changes neither counter.
    gui_test::RunLoopSteps([] { testApp.Run(); }, {[&](HWND) {
                                                       PostMenuCommand(hwnd, IDM_PING);
                                                       PostKey(hwnd, VK_F5);
                                                       PostKey(hwnd, VK_F6);
                                                       PostKey(hwnd, VK_F7);  // not in the table
                                                   },
                                                   [&](HWND) {
                                                       EXPECT_EQ(2, frame->pings);
                                                       EXPECT_EQ(1, frame->acceleratorOnly);
                                                       // Destroying the main frame ends Run. Without it the
                                                       // loop would keep waiting after the last step.
                                                       frame->DestroyWindow();
                                                   }});
}

TEST_F(FrameTest, AcceleratorsDoNothingWhileAModalDialogRunsItsLoop)
{
    TestFrame* frame = OpenMainFrame();
    HWND hwnd = frame->m_hWnd;
    gui_test::RunLoopSteps(
        [] { testApp.Run(); },
        {[&](HWND) {
             // The message box runs its own loop inside this step, so the F5 posted there is
             // fetched by the system's loop, which knows nothing of the frame's accelerator table.
             // The key is posted in one inner step and checked in the next, which gives the box's
             // loop time to take it.
             gui_test::RunModal(
                 [] { MessageBoxA(nullptr, "modal", "Modal", MB_OK); },
                 {[&](HWND) { PostKey(hwnd, VK_F5); }, [&](HWND) { EXPECT_EQ(0, frame->pings); },
                  [&](HWND box) { gui_test::AnswerMessageBox(box, IDOK); }});
         },
         [&](HWND) {
             // Still 0 after the box has closed: the key was used up by the box's loop and not
             // left in the queue for Run to translate later.
             EXPECT_EQ(0, frame->pings);
             PostKey(hwnd, VK_F5);
         },
         [&](HWND) {
             EXPECT_EQ(1, frame->pings) << "back in the toolkit's loop";
             frame->DestroyWindow();
         }});
}

TEST_F(FrameTest, MessageMapsChainFromTheMostDerivedClassToTheToolkit)
{
    auto* frame = OpenMainFrame<DerivedTestFrame>();
    HWND hwnd = frame->m_hWnd;
    // Sent messages reach the window procedure before SendMessageA returns, so the counters can be
    // checked at once without running a loop.
    SendMessageA(hwnd, WM_COMMAND, IDM_OVERRIDDEN, 0);
    SendMessageA(hwnd, WM_COMMAND, IDM_PING, 0);
    EXPECT_EQ(1, frame->overriddenHere);
    EXPECT_EQ(0, frame->overriddenInBase) << "the derived entry comes first";
    EXPECT_EQ(1, frame->pings) << "the base class's entry is reached";

    // WM_SIZE is in none of the test maps: the toolkit's frame lays out its client.
    SetWindowPos(hwnd, nullptr, 0, 0, 500, 400, SWP_NOZORDER | SWP_NOMOVE);
    // GetClientRect has its origin at 0,0, so right and bottom are a width and a height.
    // GetWindowRect gives screen coordinates, so the other two rectangles need subtraction before
    // they are compared with it.
    RECT client, mdiClient, bar;
    GetClientRect(hwnd, &client);
    GetWindowRect(frame->GetMDIClient(), &mdiClient);
    GetWindowRect(frame->statusBar->m_hWnd, &bar);
    EXPECT_EQ(client.right, mdiClient.right - mdiClient.left);
    // The MDI client and the status bar together must fill the height exactly, with neither a gap
    // nor an overlap.
    EXPECT_EQ(client.bottom, (mdiClient.bottom - mdiClient.top) + (bar.bottom - bar.top));
    EXPECT_EQ(mdiClient.bottom, bar.top) << "client area right above the status bar";
    EXPECT_EQ(AFX_IDW_PANE_FIRST, GetDlgCtrlID(frame->GetMDIClient()));
}

TEST_F(FrameTest, ControlNotificationsOtherThanClicksAreNotCommands)
{
    TestFrame* frame = OpenMainFrame();
    HWND someControl = frame->statusBar->m_hWnd;
    // The high word holds the notification code and lParam the control. Both sends use the id
    // IDM_PING, so only the code can decide: EN_CHANGE must not run the handler, while BN_CLICKED,
    // which is 0 like a menu's high word, must.
    frame->SendMessage(WM_COMMAND, MAKEWPARAM(IDM_PING, EN_CHANGE),
                       reinterpret_cast<LPARAM>(someControl));
    EXPECT_EQ(0, frame->pings);
    frame->SendMessage(WM_COMMAND, MAKEWPARAM(IDM_PING, BN_CLICKED),
                       reinterpret_cast<LPARAM>(someControl));
    EXPECT_EQ(1, frame->pings);
}

TEST_F(FrameTest, ClosingTheMainFrameDestroysAndDeletesItAndEndsTheLoop)
{
    TestFrame* frame = OpenMainFrame();
    // The handles are copied now because the frame object is deleted during the loop and its
    // members can't be read afterwards.
    HWND hwnd = frame->m_hWnd;
    HWND bar = frame->statusBar->m_hWnd;
    ASSERT_EQ(1, TestFrame::liveFrames);
    // The only step posts WM_CLOSE and nothing else asks the loop to stop, so Run returns here
    // only if closing the main frame ends it.
    gui_test::RunLoopSteps([] { testApp.Run(); },
                           {[&](HWND) { PostMessageA(hwnd, WM_CLOSE, 0, 0); }});
    EXPECT_FALSE(IsWindow(hwnd));
    EXPECT_FALSE(IsWindow(bar));
    EXPECT_EQ(0, TestFrame::liveFrames);
    EXPECT_EQ(nullptr, testApp.m_pMainWnd);
}

TEST_F(FrameTest, AFrameThatIsNotTheMainWindowDeletesItselfButLeavesTheLoopAlone)
{
    TestFrame* mainFrame = OpenMainFrame();
    // The frame deletes itself when its window is destroyed, so the test must neither delete it
    // nor use the pointer after DestroyWindow.
    auto* other = new TestFrame;
    ASSERT_EQ(2, TestFrame::liveFrames);
    other->DestroyWindow();
    EXPECT_EQ(1, TestFrame::liveFrames);
    MSG quit;
    // The filter lets only WM_QUIT through and PM_NOREMOVE leaves the queue as it was. A quit
    // message found here would mean that a secondary frame can end the application's loop.
    EXPECT_FALSE(PeekMessageA(&quit, nullptr, WM_QUIT, WM_QUIT, PM_NOREMOVE));
    EXPECT_EQ(mainFrame, testApp.m_pMainWnd);
}

TEST_F(FrameTest, MessageBoxIsOwnedByTheWindowAndCaptionedWithTheAppName)
{
    TestFrame* frame = OpenMainFrame();
    // One call and what its box should show. A null caption is expected to be replaced by the
    // application's name.
    struct Case {
        const char* caption;
        UINT type;
        const char* expectedCaption;
        gui_test::IconKind icon;
    };
    const Case cases[] = {
        {nullptr, MB_OK | MB_ICONWARNING, "toolkit_tests", gui_test::IconKind::Warning},
        {"Warning!", MB_YESNO | MB_ICONQUESTION, "Warning!", gui_test::IconKind::Question},
        {nullptr, MB_OK, "toolkit_tests", gui_test::IconKind::None},
    };
    for (const Case& c : cases) {
        // No button has the id 0, so a box that was never answered fails the final comparison.
        int answer = 0;
        gui_test::RunModal(
            [&] { answer = frame->MessageBox("There are no entries.", c.caption, c.type); },
            {[&](HWND box) {
                gui_test::MessageBoxInfo info = gui_test::ReadMessageBox(box);
                EXPECT_EQ("There are no entries.", info.text);
                EXPECT_EQ(c.expectedCaption, info.caption);
                EXPECT_EQ(c.icon, info.icon);
                // The owner can only be read while the box exists, so this check belongs inside
                // the step.
                EXPECT_EQ(frame->m_hWnd, GetWindow(box, GW_OWNER));
                // MB_OK is 0 and MB_YESNO is a bit that neither icon flag contains, so the test
                // picks out just the Yes/No case. That one is answered with No, the others with
                // OK.
                gui_test::AnswerMessageBox(box, (c.type & MB_YESNO) ? IDNO : IDOK);
            }});
        EXPECT_EQ((c.type & MB_YESNO) ? IDNO : IDOK, answer);
    }
}

}  // namespace

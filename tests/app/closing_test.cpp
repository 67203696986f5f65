// Exit, the frame's closes and the end of the session while one of the frame's dialogs,
// or a message box of one, is open: nothing closes, the dialog comes forward, and what
// it holds can still be saved.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "res/resource.h"
#include "store/diary_store.h"
#include "tests/app/app_fixture.h"
#include "tests/gui_support/window_manager.h"

namespace app_test {
namespace {

enum class CloseWay { Exit, CloseMessage, SystemClose, AltF4 };

void PrintTo(CloseWay way, std::ostream* out)
{
    const char* names[] = {"Exit", "WM_CLOSE", "SC_CLOSE (close box, system menu)", "Alt+F4"};
    *out << names[static_cast<int>(way)];
}

void Close(HWND frame, CloseWay way)
{
    switch (way) {
    case CloseWay::Exit:
        PostMessageA(frame, WM_COMMAND, MAKEWPARAM(IDM_EXIT, 0), 0);
        break;
    case CloseWay::CloseMessage:
        PostMessageA(frame, WM_CLOSE, 0, 0);
        break;
    case CloseWay::SystemClose:
        PostMessageA(frame, WM_SYSCOMMAND, SC_CLOSE, 0);
        break;
    case CloseWay::AltF4:
        if (gui_test::WindowManagerWanted()) {
            gui_test::TypeOnTheDisplay("alt+F4");
            break;
        }
        SetForegroundWindow(frame);
        SetFocus(frame);
        gui_test::TypeAltF4();
        break;
    }
}

std::vector<std::string> SavedTexts()
{
    std::vector<std::string> texts;
    for (int step = theDiary.First(); step == 0; step = theDiary.Next())
        texts.emplace_back(entryText);
    return texts;
}

class ClosingWithADialogOpen : public AppTest, public ::testing::WithParamInterface<CloseWay> {
protected:
    // As a user reaching for the frame's close box does, the frame comes first (under a
    // window manager, activated as a click on it does).
    void CloseFromTheFrame() const
    {
        if (gui_test::WindowManagerWanted()) {
            EXPECT_TRUE(gui_test::ActivateAsTheUser(frameWindow()))
                << gui_test::DescribeActiveWindow();
        }
        SetForegroundWindow(frameWindow());
        Close(frameWindow(), GetParam());
    }

    // The window manager agrees, where there is one.
    static void ExpectActiveOnTheDisplay(HWND window)
    {
        if (gui_test::WindowManagerWanted()) {
            EXPECT_TRUE(gui_test::BecomesActive(window))
                << "the window manager's active window is " << gui_test::DescribeActiveWindow();
        }
    }
};

TEST_P(ClosingWithADialogOpen, TheAddDialogAndItsMessageBoxComeForwardAndOkThenSaves)
{
    const std::string text = "Half a thought, not yet saved.";
    HWND add = nullptr;
    EXPECT_TRUE(RunProgram({
        [&](HWND) { Key(VK_F2); },
        [&](HWND dialog) {
            ASSERT_NE(nullptr, dialog);
            add = dialog;
            gui_test::SetControlText(add, IDC_ENTRY_TEXT, text);
            CloseFromTheFrame();
        },
        [&](HWND dialog) {
            ASSERT_NE(nullptr, frameWindow()) << "the frame closed under the dialog";
            EXPECT_EQ(add, dialog);
            EXPECT_EQ(add, GetForegroundWindow()) << "brought forward";
            ExpectActiveOnTheDisplay(add);
            EXPECT_EQ(text, gui_test::ControlText(add, IDC_ENTRY_TEXT));
            gui_test::PostCommand(add, IDCANCEL);
        },
        [&](HWND box) {
            ASSERT_TRUE(gui_test::IsMessageBox(box)) << "Abort Entry? expected";
            CloseFromTheFrame();
        },
        [&](HWND box) {
            ASSERT_NE(nullptr, frameWindow()) << "the frame closed under the message box";
            ASSERT_TRUE(gui_test::IsMessageBox(box));
            EXPECT_EQ("Abort Entry?", gui_test::ReadMessageBox(box).text);
            EXPECT_EQ(box, GetForegroundWindow())
                << "the box, not its disabled dialog, comes forward";
            ExpectActiveOnTheDisplay(box);
            gui_test::AnswerMessageBox(box, IDNO);
        },
        [&](HWND dialog) {
            EXPECT_EQ(add, dialog);
            EXPECT_EQ(text, gui_test::ControlText(add, IDC_ENTRY_TEXT));
            gui_test::PostCommand(add, IDOK);
        },
        [&](HWND dialog) {
            EXPECT_EQ(nullptr, dialog);
            EXPECT_NE(nullptr, frameWindow());
        },
    }));
    EXPECT_EQ(std::vector<std::string>{text}, SavedTexts());
}

TEST_P(ClosingWithADialogOpen, TheReadDialogComesForwardAndClosesAsUsual)
{
    AddEntry("Read me.", 1);
    HWND read = nullptr;
    EXPECT_TRUE(RunProgram({
        [&](HWND) { Key(VK_F3); },
        [&](HWND dialog) {
            ASSERT_NE(nullptr, dialog);
            read = dialog;
            EXPECT_EQ("Read Entries", gui_test::WindowText(read));
            CloseFromTheFrame();
        },
        [&](HWND dialog) {
            ASSERT_NE(nullptr, frameWindow());
            EXPECT_EQ(read, dialog);
            EXPECT_EQ(read, GetForegroundWindow());
            ExpectActiveOnTheDisplay(read);
            EXPECT_EQ("Read me.", gui_test::ControlText(read, IDC_ENTRY_TEXT));
            gui_test::PostCommand(read, IDOK);
        },
        [&](HWND dialog) {
            EXPECT_EQ(nullptr, dialog);
            EXPECT_NE(nullptr, frameWindow());
        },
    }));
}

TEST_P(ClosingWithADialogOpen, WithNoDialogOpenItEndsTheProgramWithoutAsking)
{
    AddEntry("first", 0);
    theApp.m_nCmdShow = SW_SHOWNORMAL;
    theApp.InitInstance();
    int result = -1;
    EXPECT_TRUE(gui_test::RunLoopSteps([&] { result = theApp.Run(); },
                                       {[&](HWND) { Close(frameWindow(), GetParam()); }}));
    EXPECT_EQ(0, result);
    EXPECT_EQ(nullptr, theApp.m_pMainWnd);
    EXPECT_EQ(nullptr, gui_test::TopmostDialog()) << "nothing asked";
    EXPECT_EQ(28u, testing_support::ReadFileBytes("TARNWLI.DAT").size()) << "nothing written";
}

INSTANTIATE_TEST_SUITE_P(Ways, ClosingWithADialogOpen,
                         ::testing::Values(CloseWay::Exit, CloseWay::CloseMessage,
                                           CloseWay::SystemClose, CloseWay::AltF4));

class EndOfSession : public AppTest {
protected:
    LRESULT AskToEnd() const { return SendMessageA(frameWindow(), WM_QUERYENDSESSION, 0, 0); }
};

TEST_F(EndOfSession, IsRefusedOnlyWhileTheAddDialogHoldsText)
{
    AddEntry("Read me.", 1);
    EXPECT_TRUE(RunProgram({
        [&](HWND) {
            EXPECT_EQ(TRUE, AskToEnd()) << "no dialog open";
            Key(VK_F2);
        },
        [&](HWND add) {
            ASSERT_NE(nullptr, add);
            EXPECT_EQ(TRUE, AskToEnd()) << "the Add dialog, empty";
            gui_test::SetControlText(add, IDC_ENTRY_TEXT, "Do not end yet.");
            SetForegroundWindow(frameWindow());
            EXPECT_EQ(FALSE, AskToEnd()) << "the Add dialog, holding text";
            EXPECT_EQ(add, GetForegroundWindow()) << "brought forward to be finished or aborted";
            gui_test::PostCommand(add, IDOK);
        },
        [&](HWND dialog) {
            EXPECT_EQ(nullptr, dialog);
            EXPECT_EQ(TRUE, AskToEnd()) << "saved: nothing left to lose";
            Key(VK_F3);
        },
        [&](HWND read) {
            ASSERT_NE(nullptr, read);
            EXPECT_EQ(TRUE, AskToEnd()) << "the Read dialog";
            gui_test::PostCommand(read, IDOK);
        },
        [&](HWND dialog) { EXPECT_EQ(nullptr, dialog); },
    }));
    EXPECT_EQ((std::vector<std::string>{"Read me.", "Do not end yet."}), SavedTexts());
}

}  // namespace
}  // namespace app_test

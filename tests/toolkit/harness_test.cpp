// The shared GUI harness driving a real dialog and message boxes from inside their loops.
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <string>

#include "tests/gui_support/gui_support.h"
#include "toolkit_test_ids.h"

namespace {

// MessageBoxA blocks in its own loop until the box is answered, so the edit field is read only
// afterwards and holds whatever was typed before the click. With "typed" in the field and Yes as
// the answer, it ends up as "typed yes".
void AskAndRecord(HWND dialog)
{
    int answer = MessageBoxA(dialog, "Are you sure?", "Warning!", MB_YESNO | MB_ICONQUESTION);
    char text[64];
    GetDlgItemTextA(dialog, IDC_TEST_EDIT, text, sizeof text);
    SetDlgItemTextA(dialog, IDC_TEST_EDIT,
                    (std::string(text) + (answer == IDYES ? " yes" : " no")).c_str());
}

// TRUE tells the dialog manager that a message was handled, and FALSE leaves it to the default
// processing. For WM_INITDIALOG, TRUE also lets the system choose the initial focus.
INT_PTR CALLBACK TestDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM)
{
    switch (message) {
    case WM_INITDIALOG:
        SetDlgItemTextA(dialog, IDC_TEST_EDIT, "initial");
        return TRUE;
    case WM_COMMAND:
        switch (LOWORD(wParam)) {
        case IDC_TEST_ASK:
            AskAndRecord(dialog);
            return TRUE;
        case IDOK:
        case IDCANCEL:
            // The button's id becomes the return value of DialogBoxParamA, which is how the tests
            // tell OK from Cancel.
            EndDialog(dialog, LOWORD(wParam));
            return TRUE;
        }
        return FALSE;
    }
    return FALSE;
}

// The template is looked up by name in the resources of the running program. The call returns only
// after EndDialog, so it has to be driven from inside its loop.
INT_PTR OpenTestDialog()
{
    return DialogBoxParamA(GetModuleHandleA(nullptr), "TEST_DIALOG", nullptr, TestDlgProc, 0);
}

TEST(GuiHarness, DrivesADialogAndTheMessageBoxItOpens)
{
    INT_PTR result = 0;
    std::string finalText;
    // The steps follow the nesting of the windows. Step 1 gets the dialog and clicks the button
    // that opens the box, step 2 gets the box and answers it, and step 3 gets the dialog again
    // once AskAndRecord has written the answer.
    bool ran = gui_test::RunModal(
        [&] { result = OpenTestDialog(); },
        {[&](HWND dialog) {
             EXPECT_EQ("Test Dialog", gui_test::WindowText(dialog));
             EXPECT_FALSE(gui_test::IsMessageBox(dialog));
             EXPECT_EQ("initial", gui_test::ControlText(dialog, IDC_TEST_EDIT));
             gui_test::SetControlText(dialog, IDC_TEST_EDIT, "typed");
             gui_test::ClickButton(dialog, IDC_TEST_ASK);  // the box's loop runs step 2
         },
         [&](HWND box) {
             gui_test::MessageBoxInfo info = gui_test::ReadMessageBox(box);
             // Searching for a box must find the same window that the harness handed to this step.
             EXPECT_EQ(box, gui_test::FindMessageBox().hwnd);
             EXPECT_EQ("Are you sure?", info.text);
             EXPECT_EQ("Warning!", info.caption);
             EXPECT_EQ(gui_test::IconKind::Question, info.icon);
             gui_test::AnswerMessageBox(box, IDYES);
         },
         [&](HWND dialog) {
             // The text is copied before the dialog is told to close, because its controls are
             // gone once RunModal returns.
             finalText = gui_test::ControlText(dialog, IDC_TEST_EDIT);
             gui_test::PostCommand(dialog, IDOK);
         }});
    EXPECT_TRUE(ran);
    EXPECT_EQ(IDOK, result);
    EXPECT_EQ("typed yes", finalText);
}

TEST(GuiHarness, TellsTheMessageBoxIconsApart)
{
    struct Case {
        UINT type;
        gui_test::IconKind kind;
    };
    const Case cases[] = {{MB_ICONWARNING, gui_test::IconKind::Warning},
                          {MB_ICONINFORMATION, gui_test::IconKind::Information},
                          {MB_ICONERROR, gui_test::IconKind::Error},
                          {MB_ICONQUESTION, gui_test::IconKind::Question},
                          {0, gui_test::IconKind::None}};
    for (const Case& c : cases) {
        // No case expects Other, so a box that was never read can't pass by accident.
        gui_test::IconKind seen = gui_test::IconKind::Other;
        // MB_OK is 0, so the type given to the box is just the icon flag, and the last case has no
        // icon at all.
        gui_test::RunModal([&] { MessageBoxA(nullptr, "text", nullptr, MB_OK | c.type); },
                           {[&](HWND box) {
                               seen = gui_test::ReadMessageBox(box).icon;
                               gui_test::AnswerMessageBox(box, IDOK);
                           }});
        EXPECT_EQ(c.kind, seen);
    }
}

TEST(GuiHarness, ADialogThatDoesNotCloseFailsTheTestAndIsEnded)
{
    INT_PTR result = 0;
    gui_test::RunOptions quick;
    // This test waits for the timeout to expire, so a short one keeps it quick.
    quick.closeTimeoutMs = 300;
    // The macro catches the failure reported inside it and passes only if there is exactly one,
    // non-fatal and containing this text. The empty step leaves the dialog open, which is what
    // provokes it.
    EXPECT_NONFATAL_FAILURE(
        gui_test::RunModal([&] { result = OpenTestDialog(); }, {[](HWND) {}}, quick),
        "did not close");
    // A result of IDCANCEL shows that the dialog's loop really returned, and the next check that
    // no dialog is left over to disturb a later test.
    EXPECT_EQ(IDCANCEL, result);
    EXPECT_EQ(nullptr, gui_test::TopmostDialog());
}

TEST(GuiHarness, ADialogThatNeverAppearsFailsTheTest)
{
    gui_test::RunOptions quick;
    quick.appearTimeoutMs = 300;
    // This loop opens no dialog and leaves only on WM_QUIT or an error, for which GetMessageA
    // gives 0 or -1. The harness therefore has to stop it as well as report the timeout.
    auto plainLoop = [] {
        MSG msg;
        while (GetMessageA(&msg, nullptr, 0, 0) > 0)
            DispatchMessageA(&msg);
    };
    EXPECT_NONFATAL_FAILURE(gui_test::RunModal(plainLoop, {[](HWND) {}}, quick),
                            "no dialog appeared");
    // Here the body returns at once without running a loop, so the first step never gets a chance.
    // That is reported differently from a dialog that fails to appear.
    EXPECT_NONFATAL_FAILURE(gui_test::RunModal([] {}, {[](HWND) {}}, quick),
                            "returned before step 1");
}

TEST(GuiHarness, ReadsPixelsFromAMemoryCanvas)
{
    gui_test::MemoryCanvas canvas(8, 4, RGB(10, 20, 30));
    SetPixel(canvas.dc(), 7, 3, RGB(200, 100, 50));
    EXPECT_EQ(RGB(10, 20, 30), canvas.Pixel(0, 0));
    EXPECT_EQ(RGB(200, 100, 50), canvas.Pixel(7, 3));
    // Columns run from 0 to 7, so 8 is the first one outside the canvas.
    EXPECT_EQ(CLR_INVALID, canvas.Pixel(8, 0));
    // The canvas has 8 x 4 = 32 pixels and one was recoloured, which leaves 31 in the background
    // colour.
    EXPECT_EQ(31, canvas.CountColour(RGB(10, 20, 30), 0, 0, 8, 4));
}

}  // namespace

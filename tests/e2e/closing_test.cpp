// Closing the real program while a dialog is open: Exit, WM_CLOSE, the close box or
// system menu (SC_CLOSE) and Alt+F4 leave it running with the dialog brought forward,
// the end of the session is refused while an entry is being written, and OK then saves.
// Run again under a window manager (openbox.*): there the frame is activated and the
// keys typed as a user does, and the dialog must be the window manager's active window.
#include <gtest/gtest.h>

#include <string>

#include "res/resource.h"
#include "store/diary_format.h"
#include "tests/e2e/program_driver.h"
#include "tests/gui_support/controls.h"
#include "tests/gui_support/window_manager.h"

namespace e2e {
namespace {

// Starts the real program in a diary folder and tries four ways of closing it: with an entry being
// written, with the Read dialog open and with no dialog at all. Close makes the frame the
// foreground window and then uses one way; EveryCloseBringsForward runs all four against an open
// dialog. The question whether the session may end is put separately. With a dialog open the
// program must survive every way, so one run serves all four; without one each way ends it, so
// each gets a new program.
enum class CloseWay { Exit, CloseMessage, SystemClose, AltF4 };
constexpr CloseWay kAllWays[] = {CloseWay::Exit, CloseWay::CloseMessage, CloseWay::SystemClose,
                                 CloseWay::AltF4};

const char* Describe(CloseWay way)
{
    // Indexed by the value of CloseWay, so the order must follow the enum's.
    const char* names[] = {"Exit", "WM_CLOSE", "SC_CLOSE (close box, system menu)", "Alt+F4"};
    return names[static_cast<int>(way)];
}

// As the user reaching for the frame does: the frame is the foreground window first.
bool BringFrameForward(const Program& program)
{
    if (gui_test::WindowManagerWanted() && !gui_test::ActivateAsTheUser(program.frame()))
        return false;
    SetForegroundWindow(program.frame());
    return WaitFor([&] { return GetForegroundWindow() == program.frame(); });
}

void Close(const Program& program, CloseWay way)
{
    ASSERT_TRUE(BringFrameForward(program));
    switch (way) {
    case CloseWay::Exit:
        program.Command(IDM_EXIT);
        break;
    case CloseWay::CloseMessage:
        PostMessageA(program.frame(), WM_CLOSE, 0, 0);
        break;
    case CloseWay::SystemClose:
        PostMessageA(program.frame(), WM_SYSCOMMAND, SC_CLOSE, 0);
        break;
    case CloseWay::AltF4:
        if (gui_test::WindowManagerWanted())
            gui_test::TypeOnTheDisplay("alt+F4");
        else
            gui_test::TypeAltF4();
        break;
    }
}

// Every way of closing brings `dialog` forward and leaves the program running.
void EveryCloseBringsForward(const Program& program, HWND dialog)
{
    for (CloseWay way : kAllWays) {
        SCOPED_TRACE(Describe(way));
        Close(program, way);
        EXPECT_TRUE(WaitFor([&] { return GetForegroundWindow() == dialog; }))
            << "not brought forward";
        if (gui_test::WindowManagerWanted()) {
            EXPECT_TRUE(WaitFor([&] {
                return gui_test::ActiveXWindow() == gui_test::XWindowOf(dialog);
            })) << "the window manager's active window is "
                << gui_test::DescribeActiveWindow();
        }
        EXPECT_TRUE(program.Running());
        EXPECT_TRUE(IsWindowVisible(dialog));
    }
}

LRESULT AskToEndTheSession(const Program& program)
{
    // Neither TRUE nor FALSE, so an answer that is never filled in matches neither expectation.
    DWORD_PTR answer = 12345;
    SendMessageTimeoutA(program.frame(), WM_QUERYENDSESSION, 0, 0, SMTO_ABORTIFHUNG, 5000, &answer);
    return static_cast<LRESULT>(answer);
}

std::string SavedText(const std::vector<unsigned char>& data)
{
    if (data.size() < sizeof(EntryHeader))
        return "";
    std::string text(data.begin() + sizeof(EntryHeader), data.end());
    for (char& c : text)
        c = static_cast<char>(c ^ scrambleKey);
    return text;
}

// The runs under a window manager need one.
#define SKIP_WITHOUT_A_WANTED_WINDOW_MANAGER()                                                    \
    do {                                                                                          \
        if (gui_test::WindowManagerWanted() && !gui_test::WindowManagerRuns())                    \
            GTEST_SKIP() << "no window manager on this display (scripts/test.sh starts openbox)"; \
    } while (false)

TEST(ClosingTheProgram, AnEntryBeingWrittenOutlivesEveryCloseAndOkThenSavesIt)
{
    SKIP_WITHOUT_A_WANTED_WINDOW_MANAGER();
    DiaryFolder folder;
    Program program(folder);
    ASSERT_TRUE(program.Started());
    const std::string text = "Written, not yet saved.";
    HWND add = FillAddDialog(program, text);
    ASSERT_NE(nullptr, add);

    EveryCloseBringsForward(program, add);
    EXPECT_EQ(FALSE, AskToEndTheSession(program)) << "the session may not end over the entry";
    EXPECT_TRUE(program.Running());
    EXPECT_EQ(text, GetText(add, IDC_ENTRY_TEXT));
    EXPECT_TRUE(folder.Read("TARNWLI.DAT").empty()) << "nothing saved behind the user's back";

    PostCommand(add, IDOK);
    ASSERT_TRUE(program.WaitForWindowGone("Add New Entry"));
    EXPECT_EQ(text, SavedText(folder.Read("TARNWLE.DAT")));
    EXPECT_EQ(sizeof(IndexRecord), folder.Read("TARNWLI.DAT").size());
    EXPECT_EQ(TRUE, AskToEndTheSession(program));
    program.Command(IDM_EXIT);
    EXPECT_TRUE(program.WaitForExit());
}

TEST(ClosingTheProgram, TheReadDialogOutlivesEveryCloseAndLetsTheSessionEnd)
{
    SKIP_WITHOUT_A_WANTED_WINDOW_MANAGER();
    DiaryFolder folder;
    Program program(folder);
    ASSERT_TRUE(program.Started());
    ASSERT_NO_FATAL_FAILURE(WriteEntry(program, "Read me."));
    program.Key(VK_F3);
    HWND read = program.WaitForWindow("Read Entries");
    ASSERT_NE(nullptr, read);
    ASSERT_TRUE(WaitFor([&] { return GetText(read, IDC_ENTRY_TEXT) == "Read me."; }));

    EveryCloseBringsForward(program, read);
    EXPECT_EQ(TRUE, AskToEndTheSession(program));
    PostCommand(read, IDOK);
    EXPECT_TRUE(program.WaitForWindowGone("Read Entries"));
    EXPECT_TRUE(program.Running());
}

TEST(ClosingTheProgram, WithNoDialogOpenEveryCloseEndsItAtOnce)
{
    SKIP_WITHOUT_A_WANTED_WINDOW_MANAGER();
    for (CloseWay way : kAllWays) {
        SCOPED_TRACE(Describe(way));
        DiaryFolder folder;
        Program program(folder);
        ASSERT_TRUE(program.Started());
        EXPECT_EQ(TRUE, AskToEndTheSession(program));
        Close(program, way);
        EXPECT_TRUE(program.WaitForExit()) << "still running";
        EXPECT_FALSE(folder.Exists("TARNWL.CFG")) << "nothing saved at exit";
    }
}

}  // namespace
}  // namespace e2e

// Start-up, the frame's menu, keys and status bar, and the command handlers.
#include <gtest/gtest.h>

#include <windows.h>

#include <commctrl.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "graph/mood_statistics.h"
#include "res/resource.h"
#include "settings/settings_file.h"
#include "tests/app/app_fixture.h"

namespace app_test {
namespace {

using gui_test::IconKind;
using gui_test::MessageBoxInfo;
using gui_test::ReadMessageBox;

// Looks items up by position because separators and submenus have no command id of their own to
// search for. A separator has no text and leaves the zeroed buffer as an empty string.
std::string MenuText(HMENU menu, int position)
{
    char text[128] = {};
    GetMenuStringA(menu, position, text, sizeof text, MF_BYPOSITION);
    return text;
}

// What each pane of the frame's status bar shows, read from the control itself.
std::vector<std::string> PaneTexts(HWND frame)
{
    HWND bar = GetDlgItem(frame, AFX_IDW_STATUS_BAR);
    // Without a status bar the count is 0 and the list stays empty, so a comparison with the
    // expected panes fails instead of sending messages to a null window.
    const int panes = bar ? static_cast<int>(SendMessageA(bar, SB_GETPARTS, 0, 0)) : 0;
    std::vector<std::string> texts;
    for (int pane = 0; pane < panes; ++pane) {
        // The low word of the answer is the length without the terminator, the high word the way
        // the text is drawn. For "INS" that is 3, so the string gets 4 characters, SB_GETTEXTA
        // fills them with the terminator, and the resize cuts it back to 3.
        std::string text(LOWORD(SendMessageA(bar, SB_GETTEXTLENGTHA, pane, 0)) + 1u, '\0');
        SendMessageA(bar, SB_GETTEXTA, pane, reinterpret_cast<LPARAM>(&text[0]));
        text.resize(std::strlen(text.c_str()));
        texts.push_back(text);
    }
    return texts;
}

using Panes = std::vector<std::string>;
const char* const kHint = "F2 - Enter, F3 - Read, F4 - Graph";

// The lock keys keep their state between tests, and the panes mirror them. Both are switched off
// before each test so that the expected pane texts do not depend on what ran earlier.
class Frame : public AppTest {
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        gui_test::SetLockKey(VK_NUMLOCK, false);
        gui_test::SetLockKey(VK_CAPITAL, false);
    }
};

// Checks everything in a single step, while the frame is open. RunProgram's own last step then
// destroys the frame, which the check after the run relies on.
TEST_F(Frame, StartsWithTitleMenuStatusBarAndIcon)
{
    EXPECT_TRUE(RunProgram({[&](HWND) {
        HWND hwnd = frameWindow();
        EXPECT_EQ("Tarnwell *** v0.03 WIDE-BETA ***", gui_test::WindowText(hwnd));
        EXPECT_TRUE(IsWindowVisible(hwnd));
        EXPECT_FALSE(IsIconic(hwnd));
        // WM_GETICON answers with the handle the window holds, so this compares identity, not
        // looks. The null check after it keeps two missing icons from counting as a match.
        EXPECT_EQ(appIcon, reinterpret_cast<HICON>(SendMessageA(hwnd, WM_GETICON, ICON_BIG, 0)));
        EXPECT_NE(nullptr, appIcon);
        EXPECT_EQ(0, graphOpen);

        HMENU menu = GetMenu(hwnd);
        ASSERT_EQ(2, GetMenuItemCount(menu));
        EXPECT_EQ("&Diary Entries", MenuText(menu, 0));
        EXPECT_EQ("&Help", MenuText(menu, 1));
        HMENU diary = GetSubMenu(menu, 0);
        // Rows stand in menu order, and the three with an empty text and id 0 are the separators.
        // The ids are written as numbers, so renumbering a command in the resources fails here.
        const struct {
            const char* text;
            UINT id;
        } items[] = {{"&Add An Entry...\tF2", 200}, {"&Read Entries...\tF3", 202},
                     {"&View Graph...\tF4", 405},   {"", 0},
                     {"&Export To Text", 406},      {"", 0},
                     {"&Options...", 205},          {"", 0},
                     {"E&xit\tAlt+F4", 201}};
        ASSERT_EQ(9, GetMenuItemCount(diary));
        for (int i = 0; i < 9; ++i) {
            EXPECT_EQ(items[i].text, MenuText(diary, i)) << i;
            EXPECT_EQ(items[i].id, GetMenuItemID(diary, i)) << i;
        }
        HMENU help = GetSubMenu(menu, 1);
        ASSERT_EQ(3, GetMenuItemCount(help));
        EXPECT_EQ("&Contents", MenuText(help, 0));
        EXPECT_EQ(204u, GetMenuItemID(help, 0));
        // A separator is recognised by its state flag here, not by an empty text and id as in the
        // table above.
        EXPECT_NE(0u, GetMenuState(help, 1, MF_BYPOSITION) & MF_SEPARATOR);
        EXPECT_EQ("&About...", MenuText(help, 2));
        EXPECT_EQ(203u, GetMenuItemID(help, 2));

        EXPECT_EQ((Panes{kHint, "", "", "INS"}), PaneTexts(hwnd)) << "both lock keys off";
    }}));
    EXPECT_EQ(nullptr, theApp.m_pMainWnd) << "the frame deletes itself with its window";
}

// The panes after each change of the lock keys, in a row within one run.
TEST_F(Frame, NumAndCapsPanesShowTheirTextsOnlyWhileTheirKeysAreOn)
{
    struct LockCase {
        bool numLock;
        bool capsLock;
        Panes panes;
    };
    // Every row sets both keys, so none builds on the row before it. The last one leaves both off
    // again.
    const LockCase cases[] = {
        {false, true, {kHint, "", "CAPS", "INS"}},
        {true, false, {kHint, "NUM", "", "INS"}},
        {true, true, {kHint, "NUM", "CAPS", "INS"}},
        {false, false, {kHint, "", "", "INS"}},
    };
    std::vector<gui_test::DialogStep> steps;
    for (const LockCase& lockCase : cases) {
        // The steps run long after this loop has moved on. Their references stay valid because
        // they refer to elements of the cases array, which lives until RunProgram has returned.
        steps.push_back([&lockCase](HWND) {
            gui_test::SetLockKey(VK_NUMLOCK, lockCase.numLock);
            gui_test::SetLockKey(VK_CAPITAL, lockCase.capsLock);
        });
        // The toolkit updates the indicators when its loop next goes idle.
        steps.push_back([&](HWND) {
            EXPECT_EQ(lockCase.panes, PaneTexts(frameWindow()))
                << "Num Lock " << lockCase.numLock << ", Caps Lock " << lockCase.capsLock;
        });
    }
    EXPECT_TRUE(RunProgram(std::move(steps)));
}

// The start-up show state: the toolkit's own WinMain shows the frame with
// SW_SHOWDEFAULT, which takes the state from the start-up information the
// process was created with. A start-up state can only be given to a new process,
// so each case runs the real WinMain in a child copy of this executable.
const char* const kStartCaseVariable = "TARNWELL_START_CASE";

// One start: the value stored in the settings, the show state given to the new process, and how
// the frame must then open.
struct StartCase {
    int32_t startMinimized;
    int startupShow;    // -1: the creator asks for nothing (no STARTF_USESHOWWINDOW)
    const char* opens;  // "normal", "minimized" or "maximized"
};

void PrintTo(const StartCase& c, std::ostream* out)
{
    *out << "stored " << c.startMinimized << ", started "
         << (c.startupShow == SW_SHOWMAXIMIZED     ? "maximized"
             : c.startupShow == SW_SHOWMINNOACTIVE ? "minimized"
             : c.startupShow < 0                   ? "plainly"
                                                   : "otherwise");
}

// The order matters: a minimized window still counts as visible, so asking IsWindowVisible first
// would report it as "normal".
std::string ShowState(HWND frame)
{
    if (IsIconic(frame))
        return "minimized";
    if (IsZoomed(frame))
        return "maximized";
    return IsWindowVisible(frame) ? "normal" : "hidden";
}

class StartUpShowState : public AppTest, public ::testing::WithParamInterface<StartCase> {};

// The parent side. It hands the stored value and the expected state to the child through the
// environment, the start-up state through STARTUPINFO, and takes the child's exit code as the
// verdict.
TEST_P(StartUpShowState, OnlyTheValueOneMinimizesOtherwiseTheStartDecides)
{
    char exe[MAX_PATH] = {};
    GetModuleFileNameA(nullptr, exe, sizeof exe);
    // The child test carries the DISABLED_ prefix, so an ordinary run skips it. It needs both the
    // flag that admits disabled tests and a filter naming it alone. The path is quoted because it
    // may contain spaces.
    std::string commandLine = std::string("\"") + exe +
                              "\" --gtest_also_run_disabled_tests "
                              "--gtest_filter=StartUpChild.DISABLED_RunsTheRealWinMain";
    const std::string startCase =
        std::to_string(GetParam().startMinimized) + " " + GetParam().opens;
    // The child inherits this process's environment, since CreateProcessA gets no block of its
    // own. The variable must therefore be set before the call, and it is removed straight after
    // it. For the second case it reads "1 minimized".
    SetEnvironmentVariableA(kStartCaseVariable, startCase.c_str());
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    // Windows ignores wShowWindow unless the flag is set, so -1 leaves both alone and gives a
    // start that asks for nothing.
    if (GetParam().startupShow >= 0) {
        startup.dwFlags = STARTF_USESHOWWINDOW;
        startup.wShowWindow = static_cast<WORD>(GetParam().startupShow);
    }
    PROCESS_INFORMATION child{};
    const BOOL started = CreateProcessA(nullptr, &commandLine[0], nullptr, nullptr, TRUE, 0,
                                        nullptr, nullptr, &startup, &child);
    SetEnvironmentVariableA(kStartCaseVariable, nullptr);
    ASSERT_TRUE(started) << commandLine;
    // EXPECT and not ASSERT, so that a child still running after 60 seconds is ended and its
    // handles are closed. Its exit code then reads STILL_ACTIVE, which also fails the last check.
    EXPECT_EQ(WAIT_OBJECT_0, WaitForSingleObject(child.hProcess, 60000));
    DWORD exitCode = 1;
    GetExitCodeProcess(child.hProcess, &exitCode);
    if (exitCode == STILL_ACTIVE)
        TerminateProcess(child.hProcess, 1);
    CloseHandle(child.hThread);
    CloseHandle(child.hProcess);
    EXPECT_EQ(0u, exitCode) << "the child's checks failed (its output is above)";
}

// Stored 1 minimizes even a start that asks for maximized. Stored 7 behaves like 0 and opens
// maximized there, which shows that the value is compared with 1 and not merely with zero. With 0
// stored, a start that asks for minimized still gets it.
INSTANTIATE_TEST_SUITE_P(Cases, StartUpShowState,
                         ::testing::Values(StartCase{0, -1, "normal"},
                                           StartCase{1, -1, "minimized"},
                                           StartCase{7, -1, "normal"},
                                           StartCase{0, SW_SHOWMAXIMIZED, "maximized"},
                                           StartCase{1, SW_SHOWMAXIMIZED, "minimized"},
                                           StartCase{7, SW_SHOWMAXIMIZED, "maximized"},
                                           StartCase{0, SW_SHOWMINNOACTIVE, "minimized"}));

// The child side of StartUpShowState, run only by it: the stored value and the
// expected state come in the environment, the start-up state with the process.
class StartUpChild : public AppTest {};

TEST_F(StartUpChild, DISABLED_RunsTheRealWinMain)
{
    char startCase[64] = {};
    // Without the parent there is no variable, and the test stops here before it opens anything.
    ASSERT_NE(0u, GetEnvironmentVariableA(kStartCaseVariable, startCase, sizeof startCase));
    int32_t startMinimized = 0;
    char opens[16] = {};
    // At most 15 characters and a terminator fit the 16 bytes of opens. "1 minimized" gives 1 and
    // "minimized", two conversions.
    ASSERT_EQ(2, std::sscanf(startCase, "%d %15s", &startMinimized, opens));
    StoreLogin("", "", startMinimized);
    std::string shown;
    int result = -1;
    // The whole of WinMain takes the place of the loop here: it does its own start-up, and the
    // step runs once its message loop is going.
    EXPECT_TRUE(gui_test::RunLoopSteps(
        [&] {
            result =
                WinMain(GetModuleHandleA(nullptr), nullptr, const_cast<char*>(""), SW_SHOWNORMAL);
        },
        {[&](HWND) {
            // The state has to be read before the frame is destroyed. Destroying it ends the loop,
            // which lets WinMain return.
            shown = ShowState(frameWindow());
            frame()->DestroyWindow();
        }}));
    EXPECT_EQ(opens, shown) << "stored startMinimized " << startMinimized;
    EXPECT_EQ(0, result);
}

// EndDialog closes each dialog directly, without passing through its own OK or Cancel handling, so
// the steps need no answers to further questions.
TEST_F(Frame, FunctionKeysOpenAddReadAndGraphAndKeepTheHint)
{
    AddEntry("first", 1);
    std::string hint;
    EXPECT_TRUE(RunProgram({
        [&](HWND) { Key(VK_F2); },
        [&](HWND dialog) {
            ASSERT_NE(nullptr, dialog);
            EXPECT_EQ("Add New Entry", gui_test::WindowText(dialog));
            EndDialog(dialog, 0);
        },
        [&](HWND) {
            // SetUp cleared the mark, so it was set during this run, before F3 was pressed.
            EXPECT_EQ(1, graphDirty);
            Key(VK_F3);
        },
        [&](HWND dialog) {
            ASSERT_NE(nullptr, dialog);
            EXPECT_EQ("Read Entries", gui_test::WindowText(dialog));
            EndDialog(dialog, 0);
        },
        [&](HWND) { Key(VK_F4); },
        [&](HWND) {
            EXPECT_EQ(1, graphOpen);
            const Panes panes = PaneTexts(frameWindow());
            // Copied out while the frame is alive, because its status bar is gone once RunProgram
            // returns. The placeholder makes a missing bar show up as a readable mismatch.
            hint = panes.empty() ? "(no panes)" : panes[0];
        },
    }));
    EXPECT_EQ("F2 - Enter, F3 - Read, F4 - Graph", hint);
    EXPECT_EQ(0, graphOpen) << "the frame closed the graph with itself";
}

// Read Entries and Export To Text refuse an empty diary before the gate asks anything.
class EmptyDiary : public AppTest, public ::testing::WithParamInterface<UINT> {};

TEST_P(EmptyDiary, IsRefusedWithAWarningAndNoLogIn)
{
    // A complete name and password are stored, so a gate asked first would open the Security
    // dialog. The warning box arriving as the first dialog proves the order.
    StoreLogin("Robin", "heron");
    MessageBoxInfo box;
    EXPECT_TRUE(RunProgram({[&](HWND) { Command(GetParam()); },
                            [&](HWND dialog) {
                                box = ReadMessageBox(dialog);
                                gui_test::AnswerMessageBox(dialog, IDOK);
                            },
                            [&](HWND) { EXPECT_EQ(nullptr, gui_test::TopmostDialog()); }}));
    EXPECT_EQ("There are no entries in your diary.", box.text);
    EXPECT_EQ(ApplicationName(), box.caption);
    EXPECT_EQ(IconKind::Warning, box.icon);
    // The refused command returns before it marks the graph, unlike one that the log-in refuses.
    EXPECT_EQ(0, graphDirty);
    EXPECT_EQ(0, accessGranted);
    EXPECT_FALSE(std::filesystem::exists("TARNWL.TXT"));
}

INSTANTIATE_TEST_SUITE_P(Commands, EmptyDiary,
                         ::testing::Values(IDM_READ_ENTRIES, IDM_EXPORT_TO_TEXT));

// One run with three commands: Add with a wrong password, Options with the right one, and Read,
// which must open without a log-in. The entry is there so that Read does not stop at the
// empty-diary warning.
TEST_F(Frame, AFailedLogInStopsTheCommandAndAPassOpensTheGateForTheRun)
{
    AddEntry("first", 0);
    StoreLogin("Robin", "heron");
    MessageBoxInfo refused;
    std::vector<std::string> opened;
    EXPECT_TRUE(RunProgram({
        [&](HWND) { Key(VK_F2); },
        [&](HWND dialog) {
            ASSERT_NE(nullptr, dialog);
            EXPECT_EQ("Security", gui_test::WindowText(dialog));
            gui_test::SetControlText(dialog, IDC_USER_NAME, "Robin");
            gui_test::SetControlText(dialog, IDC_PASSWORD, "egret");
            gui_test::PostCommand(dialog, IDOK);
        },
        [&](HWND box) {
            refused = ReadMessageBox(box);
            gui_test::AnswerMessageBox(box, IDOK);
        },
        [&](HWND) {
            EXPECT_EQ(nullptr, gui_test::TopmostDialog()) << "no Add dialog after a refusal";
            // The mark is set even though the log-in failed and nothing was added.
            EXPECT_EQ(1, graphDirty);
            EXPECT_EQ(0, accessGranted);
            EXPECT_EQ(1, accessDenied);
            Command(IDM_OPTIONS);
        },
        [&](HWND dialog) {
            ASSERT_EQ("Security", gui_test::WindowText(dialog)) << "asked again";
            // Stored are "Robin" and "heron", so passing with these spellings shows that neither
            // comparison minds upper or lower case.
            gui_test::SetControlText(dialog, IDC_USER_NAME, "ROBIN");
            gui_test::SetControlText(dialog, IDC_PASSWORD, "HeRoN");
            gui_test::PostCommand(dialog, IDOK);
        },
        [&](HWND dialog) {
            opened.push_back(gui_test::WindowText(dialog));
            EndDialog(dialog, 0);
        },
        [&](HWND) { Key(VK_F3); },
        [&](HWND dialog) {
            opened.push_back(gui_test::WindowText(dialog));
            EndDialog(dialog, 0);
        },
    }));
    EXPECT_EQ("You failed the security check!", refused.text);
    EXPECT_EQ(ApplicationName(), refused.caption);
    EXPECT_EQ(IconKind::None, refused.icon);
    // The second title is that of the dialog which came straight after F3. Had the gate asked
    // again, "Security" would stand there.
    EXPECT_EQ((std::vector<std::string>{"Options", "Read Entries"}), opened);
    EXPECT_EQ(1, accessGranted);
    // The pass also clears the denial left by the first attempt.
    EXPECT_EQ(0, accessDenied);
}

// The entry gets the export past the empty-diary check, so that it reaches the log-in at all.
TEST_F(Frame, CancellingTheLogInRefusesLikeAWrongPassword)
{
    AddEntry("first", 0);
    StoreLogin("Robin", "heron");
    MessageBoxInfo refused;
    EXPECT_TRUE(RunProgram({[&](HWND) { Command(IDM_EXPORT_TO_TEXT); },
                            [&](HWND dialog) { gui_test::PostCommand(dialog, IDCANCEL); },
                            [&](HWND box) {
                                refused = ReadMessageBox(box);
                                gui_test::AnswerMessageBox(box, IDOK);
                            },
                            [&](HWND) { EXPECT_EQ(nullptr, gui_test::TopmostDialog()); }}));
    EXPECT_EQ("You failed the security check!", refused.text);
    EXPECT_FALSE(std::filesystem::exists("TARNWL.TXT"));
}

TEST_F(Frame, WithoutACompletePairNobodyIsAsked)
{
    AddEntry("first", 0);
    // A name with an empty password is not a complete pair, so the first dialog to appear must be
    // Options itself.
    StoreLogin("Robin", "");
    std::string opened;
    EXPECT_TRUE(RunProgram({[&](HWND) { Command(IDM_OPTIONS); },
                            [&](HWND dialog) {
                                opened = gui_test::WindowText(dialog);
                                EndDialog(dialog, 0);
                            }}));
    EXPECT_EQ("Options", opened);
}

TEST_F(Frame, ExportWritesTheFileAndSaysSoWithoutMarkingTheGraph)
{
    // Text, mood and time are all fixed, which gives the export a known size: the 103 bytes
    // checked at the end.
    AddEntry("Hi", 2, testing_support::UtcTime(1998, 1, 2, 14, 3, 5));
    MessageBoxInfo box;
    EXPECT_TRUE(RunProgram(
        {[&](HWND) {
             // Cleared again inside the run, so that a mark made during start-up is not put down
             // to the export.
             graphDirty = 0;
             Command(IDM_EXPORT_TO_TEXT);
         },
         [&](HWND dialog) {
             box = ReadMessageBox(dialog);
             gui_test::AnswerMessageBox(dialog, IDOK);
         },
         [&](HWND) { EXPECT_EQ(0, graphDirty) << "the export marks nothing for the graph"; }}));
    EXPECT_EQ("Exported to TARNWL.TXT", box.text);
    EXPECT_EQ("Ok", box.caption);
    EXPECT_EQ(IconKind::Information, box.icon);
    EXPECT_EQ(103u, testing_support::ReadFileBytes("TARNWL.TXT").size());
}

TEST_F(Frame, AnExportFileThatCannotBeCreatedIsReported)
{
    AddEntry("Hi", 2);
    // A directory already holding the file's name cannot be replaced by the export, and that
    // failure is reported with the same message as a file that could not be created.
    std::filesystem::create_directory("TARNWL.TXT");
    MessageBoxInfo box;
    EXPECT_TRUE(RunProgram({[&](HWND) { Command(IDM_EXPORT_TO_TEXT); },
                            [&](HWND dialog) {
                                box = ReadMessageBox(dialog);
                                gui_test::AnswerMessageBox(dialog, IDOK);
                            },
                            [&](HWND) { EXPECT_TRUE(IsWindow(frameWindow())); }}));
    EXPECT_EQ("Cannot create file TARNWL.TXT", box.text);
    EXPECT_EQ(ApplicationName(), box.caption);
    EXPECT_EQ(IconKind::None, box.icon);
}

TEST_F(Frame, AboutAndHelpContentsSkipTheGateAndMarkTheGraph)
{
    // A complete pair is stored so that a gate, if there were one, would have to ask.
    StoreLogin("Robin", "heron");
    std::string about;
    MessageBoxInfo helpFailure;
    EXPECT_TRUE(RunProgram({[&](HWND) { Command(IDM_ABOUT); },
                            [&](HWND dialog) {
                                about = gui_test::WindowText(dialog);
                                EndDialog(dialog, 0);
                            },
                            [&](HWND) {
                                EXPECT_EQ(1, graphDirty);
                                // About has left its mark. Clearing it makes the last step's check
                                // count only the one Help sets.
                                graphDirty = 0;
                                // This executable has no help file beside it: the help engine's
                                // failure box.
                                Command(IDM_HELP_CONTENTS);
                            },
                            [&](HWND box) {
                                helpFailure = ReadMessageBox(box);
                                gui_test::AnswerMessageBox(box, IDOK);
                            },
                            [&](HWND) { EXPECT_EQ(1, graphDirty); }}));
    EXPECT_EQ("About Tarnwell", about);
    EXPECT_EQ("", helpFailure.text);
    EXPECT_EQ(ApplicationName(), helpFailure.caption);
    EXPECT_EQ(IconKind::Warning, helpFailure.icon);
    EXPECT_EQ(0, accessGranted) << "neither asked for the log-in";
}

// RunProgram is not used, since its closing step would end the loop even if Exit did nothing. The
// null main window afterwards shows that Exit itself destroyed the frame.
TEST_F(Frame, ExitEndsTheLoopWithoutAsking)
{
    AddEntry("first", 0);
    int result = -1;
    theApp.m_nCmdShow = SW_SHOWNORMAL;
    theApp.InitInstance();
    EXPECT_TRUE(
        gui_test::RunLoopSteps([&] { result = theApp.Run(); }, {[&](HWND) { Command(IDM_EXIT); }}));
    EXPECT_EQ(0, result);
    EXPECT_EQ(nullptr, theApp.m_pMainWnd);
    // The index still has the size that the single added entry gave it.
    EXPECT_EQ(28u, testing_support::ReadFileBytes("TARNWLI.DAT").size())
        << "nothing written at exit";
}

}  // namespace
}  // namespace app_test

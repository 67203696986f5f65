// The help engine: help window, pop-ups and the failure box.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "test_frame.h"
#include "tests/gui_support/gui_support.h"
#include "toolkit/help/help_window.h"

namespace {

const char kGoodHelp[] =
    "TARNWELL-HELP 1\n"
    "; test topics\n"
    ".topic 100 Tarnwell Help\n"
    "Contents line one.\n"
    "\n"
    "Second paragraph.\n"
    ".topic 107 Options\n"
    "Set your name and password.\n"
    ".topic 108 Add Entry\n"
    "Write what happened today.\n";

std::string TempDirectory()
{
    char directory[MAX_PATH];
    GetTempPathA(sizeof directory, directory);
    return directory;
}

std::string ScratchPath(const char* name) { return TempDirectory() + "tarnwell_toolkit_" + name; }

std::string WriteFile(const char* name, const std::string& text)
{
    std::string path = ScratchPath(name);
    FILE* file = fopen(path.c_str(), "wb");
    if (file) {
        fwrite(text.data(), 1, text.size(), file);
        fclose(file);
    }
    return path;
}

class HelpEngineTest : public ::testing::Test {
protected:
    void SetUp() override { goodFile = WriteFile("good.hlp", kGoodHelp); }
    void TearDown() override
    {
        CloseHelpWindows();
        CloseMainFrame();
        remove(goodFile.c_str());
    }

    // Runs the engine expecting its failure box, which the harness reads and closes.
    void ExpectFailureBox(HWND owner, const std::string& file, UINT command, ULONG_PTR topic)
    {
        BOOL result = TRUE;
        gui_test::MessageBoxInfo seen;
        gui_test::RunModal([&] { result = ToolkitWinHelp(owner, file.c_str(), command, topic); },
                           {[&](HWND box) {
                               seen = gui_test::ReadMessageBox(box);
                               gui_test::AnswerMessageBox(box, IDOK);
                           }});
        EXPECT_FALSE(result);
        EXPECT_NE(nullptr, seen.hwnd);
        EXPECT_EQ(gui_test::IconKind::Warning, seen.icon);
        EXPECT_EQ("toolkit_tests", seen.caption);
        EXPECT_EQ("", seen.text);
        EXPECT_EQ(nullptr, GetHelpWindow());
        EXPECT_EQ(nullptr, GetHelpPopup());
    }

    std::string goodFile;
};

TEST_F(HelpEngineTest, ContextOpensOneReusedHelpWindowWithTitleAndText)
{
    ASSERT_TRUE(ToolkitWinHelp(nullptr, goodFile.c_str(), HELP_CONTEXT, 100));
    HWND help = GetHelpWindow();
    ASSERT_NE(nullptr, help);
    EXPECT_TRUE(IsWindowVisible(help));
    EXPECT_EQ(nullptr, GetParent(help));
    EXPECT_EQ(nullptr, GetWindow(help, GW_OWNER)) << "a normal top-level window";
    EXPECT_EQ("Tarnwell Help", gui_test::WindowText(help));
    HWND text = GetDlgItem(help, kHelpTextControlId);
    EXPECT_EQ("Contents line one.\r\n\r\nSecond paragraph.", gui_test::WindowText(text));
    EXPECT_TRUE(GetWindowLongA(text, GWL_STYLE) & WS_VSCROLL);
    EXPECT_TRUE(GetWindowLongA(text, GWL_STYLE) & ES_READONLY);

    ASSERT_TRUE(ToolkitWinHelp(nullptr, goodFile.c_str(), HELP_CONTEXT, 108));
    EXPECT_EQ(help, GetHelpWindow()) << "reused";
    EXPECT_EQ("Add Entry", gui_test::WindowText(help));
    EXPECT_EQ("Write what happened today.", gui_test::WindowText(text));

    EXPECT_TRUE(ToolkitWinHelp(nullptr, goodFile.c_str(), HELP_QUIT, 0));
    EXPECT_FALSE(IsWindow(help));
}

TEST_F(HelpEngineTest, FrameWinHelpOpensTheHelpFileNamedAfterTheExecutable)
{
    TestFrame* frame = OpenMainFrame();
    std::string appHelp = testApp.m_pszHelpFilePath;
    {
        FILE* file = fopen(appHelp.c_str(), "wb");
        ASSERT_NE(nullptr, file);
        fputs(kGoodHelp, file);
        fclose(file);
    }
    frame->WinHelp(107);
    ASSERT_NE(nullptr, GetHelpWindow());
    EXPECT_EQ("Options", gui_test::WindowText(GetHelpWindow()));
    remove(appHelp.c_str());

    CloseHelpWindows();
    gui_test::MessageBoxInfo seen;
    HWND owner = nullptr;
    gui_test::RunModal([&] { frame->WinHelp(100); }, {[&](HWND box) {
                           seen = gui_test::ReadMessageBox(box);
                           owner = GetWindow(box, GW_OWNER);
                           gui_test::AnswerMessageBox(box, IDOK);
                       }});
    EXPECT_EQ(gui_test::IconKind::Warning, seen.icon);
    EXPECT_EQ("", seen.text);
    EXPECT_EQ(frame->m_hWnd, owner);
}

POINT Centre(HWND hwnd)
{
    RECT rect{};
    GetWindowRect(hwnd, &rect);
    return POINT{(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2};
}

TEST_F(HelpEngineTest, HelpWindowOpensCentredOverTheOwnersFrame)
{
    TestFrame* frame = OpenMainFrame();
    SetWindowPos(frame->m_hWnd, nullptr, 300, 250, 700, 500, SWP_NOZORDER);
    RECT work{};
    SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0);
    struct Case {
        const char* owner;
        HWND hwnd;
        POINT expected;
    };
    const Case cases[] = {
        {"the frame", frame->m_hWnd, Centre(frame->m_hWnd)},
        {"a child of the frame", frame->statusBar->m_hWnd, Centre(frame->m_hWnd)},
        {"none", nullptr, POINT{(work.left + work.right) / 2, (work.top + work.bottom) / 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.owner);
        ASSERT_TRUE(ToolkitWinHelp(c.hwnd, goodFile.c_str(), HELP_CONTEXT, 100));
        HWND help = GetHelpWindow();
        ASSERT_NE(nullptr, help);
        POINT centre = Centre(help);
        EXPECT_NEAR(c.expected.x, centre.x, 1);
        EXPECT_NEAR(c.expected.y, centre.y, 1);
        CloseHelpWindows();
    }

    // An open help window stays where it is for the next topic.
    ASSERT_TRUE(ToolkitWinHelp(frame->m_hWnd, goodFile.c_str(), HELP_CONTEXT, 100));
    SetWindowPos(GetHelpWindow(), nullptr, 10, 20, 0, 0, SWP_NOZORDER | SWP_NOSIZE);
    ASSERT_TRUE(ToolkitWinHelp(frame->m_hWnd, goodFile.c_str(), HELP_CONTEXT, 107));
    RECT moved{};
    GetWindowRect(GetHelpWindow(), &moved);
    EXPECT_EQ(10, moved.left);
    EXPECT_EQ(20, moved.top);
}

TEST_F(HelpEngineTest, EscapeClosesTheHelpWindowWhereverItsFocusIs)
{
    struct Case {
        const char* target;
        HWND (*window)(HWND help);
    };
    const Case cases[] = {
        {"its text", [](HWND help) { return GetDlgItem(help, kHelpTextControlId); }},
        {"the window itself", [](HWND help) { return help; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.target);
        ASSERT_TRUE(ToolkitWinHelp(nullptr, goodFile.c_str(), HELP_CONTEXT, 100));
        HWND help = GetHelpWindow();
        ASSERT_NE(nullptr, help);
        PostMessageA(c.window(help), WM_KEYDOWN, 'A', 1);
        gui_test::PumpMessages(50);
        ASSERT_TRUE(IsWindow(help)) << "other keys leave it open";
        PostMessageA(c.window(help), WM_KEYDOWN, VK_ESCAPE, 1);
        EXPECT_TRUE(gui_test::PumpUntil([&] { return !IsWindow(help); }));
        EXPECT_EQ(nullptr, GetHelpWindow());
    }
}

// The dialogs name their help file bare, and a shortcut may start the program anywhere.
TEST_F(HelpEngineTest, BareFileNameIsFoundBesideTheProgramWhenTheWorkingFolderHasNone)
{
    struct WorkingFolder {
        char saved[MAX_PATH] = {};
        std::string elsewhere = ScratchPath("elsewhere");
        WorkingFolder()
        {
            GetCurrentDirectoryA(sizeof saved, saved);
            CreateDirectoryA(elsewhere.c_str(), nullptr);
        }
        ~WorkingFolder()
        {
            SetCurrentDirectoryA(saved);
            RemoveDirectoryA(elsewhere.c_str());
        }
    } folder;
    ASSERT_TRUE(SetCurrentDirectoryA(folder.elsewhere.c_str()));

    const char bare[] = "tarnwell_toolkit_beside.hlp";
    std::string besideProgram = ModuleFolder() + bare;
    auto write = [](const std::string& path, const char* title) {
        FILE* file = fopen(path.c_str(), "wb");
        if (!file)
            return false;
        fprintf(file, "TARNWELL-HELP 1\n.topic 100 %s\nText.\n", title);
        return fclose(file) == 0;
    };
    ASSERT_TRUE(write(besideProgram, "Beside the program"));

    // Each name is resolved first: a wrong one would open a failure box nobody closes.
    ASSERT_EQ(besideProgram, ResolveHelpFile(bare));
    ASSERT_TRUE(ToolkitWinHelp(nullptr, bare, HELP_CONTEXT, 100));
    EXPECT_EQ("Beside the program", gui_test::WindowText(GetHelpWindow()));

    ASSERT_TRUE(write(bare, "In the working folder"));
    ASSERT_EQ(bare, ResolveHelpFile(bare)) << "the working folder comes first";
    ASSERT_TRUE(ToolkitWinHelp(nullptr, bare, HELP_CONTEXT, 100));
    EXPECT_EQ("In the working folder", gui_test::WindowText(GetHelpWindow()));
    remove(bare);
    CloseHelpWindows();

    // A name with a folder in it means that folder only; a name found nowhere fails.
    const std::string inWorkingFolder = std::string(".\\") + bare;
    EXPECT_EQ(inWorkingFolder, ResolveHelpFile(inWorkingFolder.c_str()));
    ExpectFailureBox(nullptr, inWorkingFolder, HELP_CONTEXT, 100);
    remove(besideProgram.c_str());
    EXPECT_EQ(bare, ResolveHelpFile(bare));
    ExpectFailureBox(nullptr, bare, HELP_CONTEXT, 100);
}

TEST_F(HelpEngineTest, PopupShowsTheTopicNearItsOwnerAndClosesOnClickKeyOrDeactivation)
{
    TestFrame* frame = OpenMainFrame();
    SetWindowPos(frame->m_hWnd, nullptr, 200, 150, 600, 400, SWP_NOZORDER);
    HWND other = CreateWindowExA(0, "STATIC", "other", WS_POPUP | WS_VISIBLE, 900, 700, 50, 50,
                                 nullptr, nullptr, nullptr, nullptr);
    struct Closer {
        const char* how;
        void (*close)(HWND popup, HWND elsewhere);
    };
    const Closer closers[] = {
        {"click", [](HWND popup,
                     HWND) { PostMessageA(popup, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5)); }},
        {"key", [](HWND popup, HWND) { PostMessageA(popup, WM_KEYDOWN, VK_SPACE, 1); }},
        {"deactivation", [](HWND, HWND elsewhere) { SetActiveWindow(elsewhere); }},
    };
    for (const Closer& closer : closers) {
        ASSERT_TRUE(ToolkitWinHelp(frame->m_hWnd, goodFile.c_str(), HELP_CONTEXTPOPUP, 107))
            << closer.how;
        HWND popup = GetHelpPopup();
        ASSERT_NE(nullptr, popup);
        EXPECT_TRUE(IsWindowVisible(popup));
        EXPECT_EQ("Set your name and password.", gui_test::WindowText(popup));
        RECT frameRect, popupRect;
        GetWindowRect(frame->m_hWnd, &frameRect);
        GetWindowRect(popup, &popupRect);
        EXPECT_TRUE(PtInRect(&frameRect, POINT{popupRect.left, popupRect.top})) << "near the owner";
        EXPECT_LT(popupRect.right - popupRect.left, 400) << "small";
        gui_test::PumpMessages(50);
        ASSERT_TRUE(IsWindow(popup)) << "stays until something closes it";
        closer.close(popup, other);
        EXPECT_TRUE(gui_test::PumpUntil([&] { return !IsWindow(popup); })) << closer.how;
        EXPECT_EQ(nullptr, GetHelpPopup());
    }
    DestroyWindow(other);
}

TEST_F(HelpEngineTest, MissingFileUnknownTopicAndMalformedFilesShowTheFailureBox)
{
    struct Case {
        const char* name;
        std::string file;
        UINT command;
        ULONG_PTR topic;
    };
    const Case cases[] = {
        {"missing file", ScratchPath("missing.hlp"), HELP_CONTEXT, 100},
        {"no file name", "", HELP_CONTEXT, 100},
        {"a directory", TempDirectory(), HELP_CONTEXT, 100},
        {"unknown topic", goodFile, HELP_CONTEXT, 999},
        {"unknown pop-up topic", goodFile, HELP_CONTEXTPOPUP, 109},
        {"empty file", WriteFile("empty.hlp", ""), HELP_CONTEXT, 100},
        {"bad header", WriteFile("header.hlp", "TARNWELL HELP\n.topic 100 T\nx\n"), HELP_CONTEXT,
         100},
        {"duplicate", WriteFile("dup.hlp", "TARNWELL-HELP 1\n.topic 100 A\n.topic 100 B\n"),
         HELP_CONTEXT, 100},
        {"binary",
         WriteFile("binary.hlp", std::string("TARNWELL-HELP 1\n.topic 100 A\n\0\xff\xfe", 32)),
         HELP_CONTEXTPOPUP, 100},
        {"oversized", WriteFile("big.hlp", std::string(kGoodHelp) + std::string(1100000, 'a')),
         HELP_CONTEXT, 100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ExpectFailureBox(nullptr, c.file, c.command, c.topic);
    }
    for (const char* name : {"empty.hlp", "header.hlp", "dup.hlp", "binary.hlp", "big.hlp"})
        remove(ScratchPath(name).c_str());
}

TEST(ProgramHelpFile, ParsesAndHoldsTheTopicsTheProgramOpens)
{
    HelpFile file;
    ASSERT_EQ(HelpFileError::None, LoadHelpFile(TARNWELL_SOURCE_DIR "/res/TARNWL.HLP", file));
    for (unsigned long topic : {100ul, 107ul, 108ul, 109ul}) {
        ASSERT_NE(nullptr, file.Find(topic)) << topic;
        EXPECT_FALSE(file.Find(topic)->body.empty()) << topic;
    }
}

}  // namespace

// The test executable's one application object and the shared test frame.
#include <gtest/gtest.h>

#include "test_frame.h"
#include "tests/gui_support/gui_support.h"

namespace {
CWinApp theTestApp;
const UINT indicators[] = {ID_SEPARATOR, ID_INDICATOR_NUM, ID_INDICATOR_CAPS, ID_INDICATOR_OVR};
}  // namespace

CWinApp& testApp = theTestApp;
int TestFrame::liveFrames = 0;

BEGIN_MESSAGE_MAP(TestFrame, CMDIFrameWnd)
    ON_COMMAND(IDM_PING, &TestFrame::OnPing)
    ON_COMMAND(IDM_WITH_PROMPT, &TestFrame::OnWithPrompt)
    ON_COMMAND(IDM_ACCELERATOR_ONLY, &TestFrame::OnAcceleratorOnly)
    ON_COMMAND(IDM_OVERRIDDEN, &TestFrame::OnOverridden)
END_MESSAGE_MAP()

BEGIN_MESSAGE_MAP(DerivedTestFrame, TestFrame)
    ON_COMMAND(IDM_OVERRIDDEN, &DerivedTestFrame::OnOverridden)
END_MESSAGE_MAP()

TestFrame::TestFrame()
{
    Create(nullptr, "Toolkit Test Frame", WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, rectDefault,
           nullptr, "TEST_MENU");
    LoadAccelTable(MAKEINTRESOURCEA(IDR_TEST_ACCELERATORS));
    statusBar = new CStatusBar;
    statusBar->Create(this);
    statusBar->SetIndicators(indicators, 4);
    SetMessageText("F5 - Ping");
    ++liveFrames;
}

TestFrame::~TestFrame() { --liveFrames; }

void CloseMainFrame()
{
    if (testApp.m_pMainWnd)
        testApp.m_pMainWnd->DestroyWindow();
    MSG quit;
    while (PeekMessageA(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) {
    }
}

std::string PaneText(CStatusBar* bar, int index) { return bar->GetPaneText(index); }

TEST(Application, IsNamedAfterTheExecutable)
{
    EXPECT_STREQ(AfxGetApp()->m_pszAppName, "toolkit_tests");
    EXPECT_EQ(AfxGetApp(), &testApp);
    EXPECT_EQ(AfxGetInstanceHandle(), GetModuleHandleA(nullptr));

    char exe[MAX_PATH];
    GetModuleFileNameA(nullptr, exe, sizeof exe);
    std::string expectedHelp(exe);
    expectedHelp = expectedHelp.substr(0, expectedHelp.rfind('.')) + ".HLP";
    EXPECT_EQ(expectedHelp, AfxGetApp()->m_pszHelpFilePath);
}

TEST(Application, GivenNameWinsAndTheFirstObjectStaysTheApplication)
{
    {
        CWinApp named("Named");
        EXPECT_STREQ(named.m_pszAppName, "Named");
        EXPECT_EQ(AfxGetApp(), &testApp);
    }
    EXPECT_EQ(AfxGetApp(), &testApp);
}

TEST(Application, RunEndsWhenTheMainWindowIsDestroyedAndAnswersExitInstance)
{
    TestFrame* frame = OpenMainFrame();
    HWND hwnd = frame->m_hWnd;
    int result = -1;
    EXPECT_TRUE(gui_test::RunLoopSteps([&] { result = testApp.Run(); },
                                       {[&](HWND) { PostMessageA(hwnd, WM_COMMAND, IDM_PING, 0); },
                                        [&](HWND) {
                                            EXPECT_EQ(1, frame->pings);
                                            frame->DestroyWindow();
                                        }}));
    EXPECT_EQ(0, result);
    EXPECT_FALSE(IsWindow(hwnd));
    EXPECT_EQ(nullptr, testApp.m_pMainWnd);
    EXPECT_EQ(0, TestFrame::liveFrames);
}

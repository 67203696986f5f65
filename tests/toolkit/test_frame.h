// A real MDI frame built from the test resources, as the program builds its own.
#pragma once

#include <string>

#include "toolkit/toolkit.h"
#include "toolkit_test_ids.h"

extern CWinApp& testApp;

class TestFrame : public CMDIFrameWnd {
public:
    TestFrame();
    ~TestFrame() override;

    void OnPing() { ++pings; }
    void OnWithPrompt() { ++prompted; }
    void OnAcceleratorOnly() { ++acceleratorOnly; }
    void OnOverridden() { ++overriddenInBase; }

    CStatusBar* statusBar;
    int pings = 0;
    int prompted = 0;
    int acceleratorOnly = 0;
    int overriddenInBase = 0;

    static int liveFrames;

    DECLARE_MESSAGE_MAP()
};

// One more level: its own entries in front of TestFrame's and the toolkit's.
class DerivedTestFrame : public TestFrame {
public:
    void OnOverridden() { ++overriddenHere; }
    int overriddenHere = 0;

    DECLARE_MESSAGE_MAP()
};

// Makes the frame the application's main window and shows it.
template <class Frame = TestFrame>
Frame* OpenMainFrame()
{
    auto* frame = new Frame;
    testApp.m_pMainWnd = frame;
    frame->ShowWindow(SW_SHOWNORMAL);
    frame->UpdateWindow();
    return frame;
}

// Destroys the main frame if still open and drops the loop's end it signals.
void CloseMainFrame();
std::string PaneText(CStatusBar* bar, int index);

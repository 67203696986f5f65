// The main frame: an MDI frame with menu, accelerators, status bar and the command table.
#pragma once

#include "toolkit/toolkit.h"

class CMainWnd : public CMDIFrameWnd {
public:
    CMainWnd();
    ~CMainWnd() override;

    // The access gate: loads the settings afresh and asks for the log-in when they hold
    // a user name and a password.
    void CheckAccess();

    void OnAddEntry();
    void OnReadEntries();
    void OnViewGraph();  // with the mood graph window
    void OnOptions();
    void OnExit();
    void OnAbout();
    void OnHelpContents();
    void OnExportToText();

    // Closing the frame and ending the session wait for a dialog that is open
    // (app/frame_closing.cpp).
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    DECLARE_MESSAGE_MAP()

private:
    // Runs the protected-command test; true when the command may go on.
    bool PassGate();
    // After every dialog command: the graph recomputes, the frame (if it is still
    // there) repaints now.
    static void MarkGraphAndRepaint();
    bool RefuseEmptyDiary();
};

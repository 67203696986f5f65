// The main frame: an MDI frame with menu, accelerators, status bar and the command table.
// The table and most handlers are in app/main_wnd.cpp; the others each have a file of
// their own, named beside the handler below.
#pragma once

#include <cstdint>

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
    void OnViewGraph();  // app/view_graph_command.cpp, with the mood graph window
    void OnOptions();
    void OnExit();  // app/frame_closing.cpp
    void OnAbout();
    void OnHelpContents();
    void OnExportToText();  // app/export_command.cpp

    // Diary files replaced under the program (app/replaced_files_watch.cpp):
    // looked for on the timer and when the program gains the focus.
    void OnTimer();
    void OnActivateApp();

    // Closing the frame and ending the session wait for a dialog that is open
    // (app/frame_closing.cpp).
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    DECLARE_MESSAGE_MAP()

private:
    // Runs the protected-command test; true when the command may go on. This and the
    // two below are in app/main_wnd.cpp.
    bool PassGate();
    // After every dialog command: the graph recomputes, the frame (if it is still
    // there) repaints now.
    static void MarkGraphAndRepaint();
    bool RefuseEmptyDiary();
    // In app/replaced_files_watch.cpp.
    void WatchForReplacedFiles();
    // Takes files a sync service put in the diary's names and redraws the
    // graph for any new opening of the diary, the cursor kept where it stood.
    void ShowReplacedFiles();
    std::uint64_t openingShown = 0;
};

// The application object: start-up, the message loop with idle processing, shut-down.
#pragma once

#include <windows.h>

#include <string>

#include "toolkit/module_names.h"

class CWnd;

class CWinApp {
public:
    // Without a name the application is named after the executable file.
    explicit CWinApp(const char* appName = nullptr);
    virtual ~CWinApp();
    CWinApp(const CWinApp&) = delete;
    CWinApp& operator=(const CWinApp&) = delete;

    virtual BOOL InitInstance();
    // The message loop; answers ExitInstance's code once the main window is gone.
    virtual int Run();
    // Idle work between messages (the main window's OnIdleUpdate first); answers TRUE while
    // it wants more idle calls.
    virtual BOOL OnIdle(LONG count);
    virtual int ExitInstance();
    // Gives the main window the chance to translate accelerators; TRUE when consumed.
    virtual BOOL PreTranslateMessage(MSG* msg);

    CWnd* m_pMainWnd;
    int m_nCmdShow;
    HINSTANCE m_hInstance;
    const char* m_pszAppName;
    const char* m_pszHelpFilePath;  // the executable's path with ".HLP" for its extension
    // The numbered icon the windows of a module without an "APPICON" group show; 0: the
    // system's application icon then. The program sets its own.
    WORD m_numberedIconId = 0;

protected:
    int m_quitCode;  // wParam of the WM_QUIT that ended the loop

private:
    std::string m_appName;
    std::string m_helpFilePath;
};

CWinApp* AfxGetApp();
HINSTANCE AfxGetInstanceHandle();

#include "toolkit/application.h"

#include <commctrl.h>

#include "toolkit/window.h"

namespace {

CWinApp* theOneApp = nullptr;

// Messages that repeat on their own do not restart idle processing.
bool RestartsIdle(const MSG& msg)
{
    return msg.message != WM_PAINT && msg.message != 0x0118 /* system timer */;
}

}  // namespace

CWinApp::CWinApp(const char* appName)
    : m_pMainWnd(nullptr),
      m_nCmdShow(SW_SHOWDEFAULT),
      m_hInstance(GetModuleHandleA(nullptr)),
      m_pszAppName(nullptr),
      m_pszHelpFilePath(nullptr),
      m_quitCode(0)
{
    std::string path = ModulePath();
    m_appName = appName ? appName : NameWithoutExtension(path);
    m_helpFilePath = WithHelpExtension(path);
    m_pszAppName = m_appName.c_str();
    m_pszHelpFilePath = m_helpFilePath.c_str();
    // The first application object is the one; a later one stays unregistered.
    if (!theOneApp) {
        theOneApp = this;
        SetAppName(m_pszAppName);
    }
}

CWinApp::~CWinApp()
{
    if (theOneApp != this)
        return;
    theOneApp = nullptr;
    SetAppName(nullptr);
}

BOOL CWinApp::InitInstance() { return TRUE; }

BOOL CWinApp::OnIdle(LONG count)
{
    if (count == 0 && m_pMainWnd)
        m_pMainWnd->OnIdleUpdate();
    return FALSE;
}

int CWinApp::ExitInstance() { return m_quitCode; }

BOOL CWinApp::PreTranslateMessage(MSG* msg)
{
    return m_pMainWnd ? m_pMainWnd->PreTranslateMessage(msg) : FALSE;
}

int CWinApp::Run()
{
    bool idle = true;
    LONG idleCount = 0;
    MSG msg;
    for (;;) {
        while (idle && !PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE)) {
            if (!OnIdle(idleCount++))
                idle = false;
        }
        BOOL got = GetMessageA(&msg, nullptr, 0, 0);
        if (got == 0 || got == -1) {
            m_quitCode = got == 0 ? static_cast<int>(msg.wParam) : -1;
            return ExitInstance();
        }
        if (!PreTranslateMessage(&msg)) {
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
        }
        if (RestartsIdle(msg)) {
            idle = true;
            idleCount = 0;
        }
    }
}

CWinApp* AfxGetApp() { return theOneApp; }

HINSTANCE AfxGetInstanceHandle()
{
    return theOneApp ? theOneApp->m_hInstance : GetModuleHandleA(nullptr);
}

// The program's entry point lives here, beside CWinApp, so that linking any
// application object also links it (the C runtime asks for it only late).
int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int)
{
    INITCOMMONCONTROLSEX controls{sizeof controls, ICC_WIN95_CLASSES | ICC_BAR_CLASSES};
    InitCommonControlsEx(&controls);
    // Without its classes no window can be made, and a loop without a window would never end.
    if (!EnsureToolkitClassesRegistered()) {
        MessageBoxA(nullptr, "The program's window classes could not be registered.",
                    AfxGetAppName(), MB_OK | MB_ICONERROR);
        return 1;
    }
    CWinApp* app = AfxGetApp();
    if (!app)
        return 1;
    app->m_hInstance = instance;
    app->m_nCmdShow = SW_SHOWDEFAULT;
    if (!app->InitInstance()) {
        if (app->m_pMainWnd)
            app->m_pMainWnd->DestroyWindow();
        return app->ExitInstance();
    }
    return app->Run();
}

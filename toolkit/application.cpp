#include "toolkit/application.h"

#include <commctrl.h>

#include "toolkit/frame.h"

namespace {

CWinApp* theOneApp = nullptr;

std::string ModulePath() {
  char path[MAX_PATH * 2] = {};
  DWORD length = GetModuleFileNameA(nullptr, path, sizeof path);
  if (length == 0 || length >= sizeof path) return std::string();
  return std::string(path, length);
}

size_t FileNameStart(const std::string& path) {
  size_t slash = path.find_last_of("\\/:");
  return slash == std::string::npos ? 0 : slash + 1;
}

// Position of the extension's dot within the file-name part, or npos.
size_t ExtensionDot(const std::string& path) {
  size_t dot = path.find_last_of('.');
  if (dot == std::string::npos || dot < FileNameStart(path)) return std::string::npos;
  return dot;
}

std::string NameWithoutExtension(const std::string& path) {
  size_t start = FileNameStart(path);
  size_t dot = ExtensionDot(path);
  return path.substr(start, dot == std::string::npos ? std::string::npos : dot - start);
}

std::string WithHelpExtension(const std::string& path) {
  return path.substr(0, ExtensionDot(path)) + ".HLP";
}

// Messages that repeat on their own do not restart idle processing.
bool RestartsIdle(const MSG& msg) { return msg.message != WM_PAINT && msg.message != 0x0118 /* system timer */; }

}  // namespace

CWinApp::CWinApp(const char* appName)
    : m_pMainWnd(nullptr),
      m_nCmdShow(SW_SHOWDEFAULT),
      m_hInstance(GetModuleHandleA(nullptr)),
      m_pszAppName(nullptr),
      m_pszHelpFilePath(nullptr),
      m_quitCode(0) {
  std::string path = ModulePath();
  appName_ = appName ? appName : NameWithoutExtension(path);
  helpFilePath_ = WithHelpExtension(path);
  m_pszAppName = appName_.c_str();
  m_pszHelpFilePath = helpFilePath_.c_str();
  // The first application object is the one; a later one stays unregistered.
  if (!theOneApp) theOneApp = this;
}

CWinApp::~CWinApp() {
  if (theOneApp == this) theOneApp = nullptr;
}

BOOL CWinApp::InitInstance() { return TRUE; }

BOOL CWinApp::OnIdle(LONG count) {
  if (count == 0) {
    if (auto* frame = dynamic_cast<CFrameWnd*>(m_pMainWnd)) frame->OnIdleUpdate();
  }
  return FALSE;
}

int CWinApp::ExitInstance() { return m_quitCode; }

BOOL CWinApp::PreTranslateMessage(MSG* msg) { return m_pMainWnd ? m_pMainWnd->PreTranslateMessage(msg) : FALSE; }

int CWinApp::Run() {
  bool idle = true;
  LONG idleCount = 0;
  MSG msg;
  for (;;) {
    while (idle && !PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE)) {
      if (!OnIdle(idleCount++)) idle = false;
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

HINSTANCE AfxGetInstanceHandle() { return theOneApp ? theOneApp->m_hInstance : GetModuleHandleA(nullptr); }

const char* AfxGetAppName() {
  if (theOneApp) return theOneApp->m_pszAppName;
  static const std::string fallback = NameWithoutExtension(ModulePath());
  return fallback.c_str();
}

// The program's entry point lives here, beside CWinApp, so that linking any
// application object also links it (the C runtime asks for it only late).
int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
  INITCOMMONCONTROLSEX controls{sizeof controls, ICC_WIN95_CLASSES | ICC_BAR_CLASSES};
  InitCommonControlsEx(&controls);
  ToolkitRegisterClasses();
  CWinApp* app = AfxGetApp();
  if (!app) return 1;
  app->m_hInstance = instance;
  app->m_nCmdShow = SW_SHOWDEFAULT;
  if (!app->InitInstance()) {
    if (app->m_pMainWnd) app->m_pMainWnd->DestroyWindow();
    return app->ExitInstance();
  }
  return app->Run();
}

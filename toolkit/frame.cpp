#include "toolkit/frame.h"

#include "toolkit/application.h"
#include "toolkit/help/help_engine.h"
#include "toolkit/resource_string.h"
#include "toolkit/status_bar.h"
#include "toolkit/toolkit_ids.h"

namespace {

// First id the MDI client gives its children; nothing uses the range.
const UINT kFirstMDIChildId = 0xFF00;

}  // namespace

const RECT CFrameWnd::rectDefault = {CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT};

// ---- CFrameWnd

BEGIN_MESSAGE_MAP(CFrameWnd, CWnd)
    ON_WM_SIZE()
END_MESSAGE_MAP()

CFrameWnd::CFrameWnd() : m_hAccelTable(nullptr) {}

CFrameWnd::~CFrameWnd() = default;

BOOL CFrameWnd::Create(const char* className, const char* title, DWORD style, const RECT& rect,
                       CWnd* parent, const char* menuName, DWORD exStyle)
{
    if (m_hWnd || !EnsureToolkitClassesRegistered())
        return FALSE;
    HINSTANCE instance = AfxGetInstanceHandle();
    HMENU menu = menuName ? LoadMenuA(instance, menuName) : nullptr;
    int width = rect.right == CW_USEDEFAULT ? CW_USEDEFAULT : rect.right - rect.left;
    int height = rect.bottom == CW_USEDEFAULT ? CW_USEDEFAULT : rect.bottom - rect.top;
    HWND hwnd = CreateWindowExA(exStyle, className ? className : ToolkitFrameClassName(),
                                title ? title : "", style, rect.left, rect.top, width, height,
                                parent ? parent->m_hWnd : nullptr, menu, instance, this);
    if (!hwnd) {
        if (menu)
            DestroyMenu(menu);
        return FALSE;
    }
    return TRUE;
}

BOOL CFrameWnd::LoadAccelTable(const char* resourceName)
{
    if (m_hAccelTable)
        return FALSE;
    m_hAccelTable = LoadAcceleratorsA(AfxGetInstanceHandle(), resourceName);
    return m_hAccelTable != nullptr;
}

CStatusBar* CFrameWnd::StatusBar() const
{
    return m_hWnd ? CStatusBar::FromHandle(GetDlgItem(m_hWnd, AFX_IDW_STATUS_BAR)) : nullptr;
}

void CFrameWnd::SetMessageText(const char* text)
{
    if (CStatusBar* bar = StatusBar())
        bar->SetPaneText(0, text);
}

void CFrameWnd::OnIdleUpdate()
{
    if (CStatusBar* bar = StatusBar())
        bar->UpdateKeyIndicators();
}

void CFrameWnd::WinHelp(ULONG_PTR data, UINT command)
{
    HWND frame = m_hWnd ? GetAncestor(m_hWnd, GA_ROOT) : nullptr;
    CWinApp* app = AfxGetApp();
    ToolkitWinHelp(frame, app ? app->m_pszHelpFilePath : nullptr, command, data);
}

BOOL CFrameWnd::PreTranslateMessage(MSG* msg)
{
    if (!m_hAccelTable || msg->message < WM_KEYFIRST || msg->message > WM_KEYLAST)
        return FALSE;
    // Keys typed into other top-level windows (help, pop-ups) are not the frame's commands.
    if (msg->hwnd != m_hWnd && !IsChild(m_hWnd, msg->hwnd))
        return FALSE;
    return TranslateAcceleratorA(m_hWnd, m_hAccelTable, msg) != 0;
}

BOOL CFrameWnd::OnCreateClient() { return TRUE; }

LRESULT CFrameWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_CREATE:
        if (!OnCreateClient())
            return -1;
        break;
    case WM_CLOSE:
        // Standard closing; the object may be gone once this returns.
        DestroyWindow();
        return 0;
    case WM_MENUSELECT:
        if (CFrameWnd* frame = PromptFrame())
            frame->ShowMenuPrompt(LOWORD(wParam), HIWORD(wParam), reinterpret_cast<HMENU>(lParam));
        break;
    case WM_EXITMENULOOP:
        if (CFrameWnd* frame = PromptFrame())
            frame->ShowIdleMessage();
        break;
    default:
        break;
    }
    return CWnd::WindowProc(message, wParam, lParam);
}

void CFrameWnd::ShowMenuPrompt(UINT itemId, UINT flags, HMENU menu)
{
    if (flags == 0xFFFF && !menu) {
        ShowIdleMessage();
        return;
    }
    bool isCommand = !(flags & (MF_POPUP | MF_SEPARATOR));
    SetMessageText(isCommand ? LoadResourceString(itemId).c_str() : "");
}

void CFrameWnd::ShowIdleMessage()
{
    SetMessageText(LoadResourceString(AFX_IDS_IDLEMESSAGE).c_str());
}

void CFrameWnd::OnSize(UINT, int, int) { RecalcLayout(); }

void CFrameWnd::RecalcLayout()
{
    RECT client{};
    ::GetClientRect(m_hWnd, &client);
    CStatusBar* statusBar = StatusBar();
    if (statusBar && IsWindowVisible(statusBar->m_hWnd)) {
        // The status window places itself along the bottom on any WM_SIZE.
        ::SendMessageA(statusBar->m_hWnd, WM_SIZE, 0, 0);
        statusBar->LayoutPanes();
        RECT bar{};
        GetWindowRect(statusBar->m_hWnd, &bar);
        client.bottom -= bar.bottom - bar.top;
        if (client.bottom < client.top)
            client.bottom = client.top;
    }
    if (HWND area = ClientAreaWindow())
        MoveWindow(area, client.left, client.top, client.right - client.left,
                   client.bottom - client.top, TRUE);
}

void CFrameWnd::PostNcDestroy()
{
    CWinApp* app = AfxGetApp();
    if (app && app->m_pMainWnd == this) {
        app->m_pMainWnd = nullptr;
        PostQuitMessage(0);
    }
    delete this;
}

// ---- CMDIFrameWnd

CMDIFrameWnd::CMDIFrameWnd() : m_hWndMDIClient(nullptr) {}

BOOL CMDIFrameWnd::OnCreateClient()
{
    // No window menu: the client keeps no list of its children.
    CLIENTCREATESTRUCT client{nullptr, kFirstMDIChildId};
    m_hWndMDIClient = CreateWindowExA(
        WS_EX_CLIENTEDGE, "MDICLIENT", nullptr,
        WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN | WS_CLIPSIBLINGS | MDIS_ALLCHILDSTYLES, 0, 0, 0, 0,
        m_hWnd, reinterpret_cast<HMENU>(static_cast<UINT_PTR>(AFX_IDW_PANE_FIRST)),
        AfxGetInstanceHandle(), &client);
    return m_hWndMDIClient != nullptr;
}

BOOL CMDIFrameWnd::PreTranslateMessage(MSG* msg)
{
    if (msg->hwnd != m_hWnd && !IsChild(m_hWnd, msg->hwnd))
        return FALSE;
    if (m_hWndMDIClient && TranslateMDISysAccel(m_hWndMDIClient, msg))
        return TRUE;
    return CFrameWnd::PreTranslateMessage(msg);
}

LRESULT CMDIFrameWnd::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    return ::DefFrameProcA(m_hWnd, m_hWndMDIClient, message, wParam, lParam);
}

// ---- CMDIChildWnd

BEGIN_MESSAGE_MAP(CMDIChildWnd, CFrameWnd)
    ON_WM_SIZE()
END_MESSAGE_MAP()

CMDIChildWnd::CMDIChildWnd() : m_frame(nullptr) {}

BOOL CMDIChildWnd::Create(const char* className, const char* title, DWORD style, const RECT& rect,
                          CMDIFrameWnd* parentFrame)
{
    if (m_hWnd)
        return FALSE;
    if (!parentFrame)
        parentFrame = dynamic_cast<CMDIFrameWnd*>(AfxGetApp() ? AfxGetApp()->m_pMainWnd : nullptr);
    if (!parentFrame || !parentFrame->m_hWndMDIClient || !EnsureToolkitClassesRegistered())
        return FALSE;
    m_frame = parentFrame;

    // Created hidden, then shown and activated, so it appears fully set up.
    MDICREATESTRUCTA create{};
    create.szClass = className ? className : ToolkitMDIChildClassName();
    create.szTitle = title ? title : "";
    create.hOwner = AfxGetInstanceHandle();
    create.x = rect.left;
    create.y = rect.top;
    create.cx = rect.right == CW_USEDEFAULT ? CW_USEDEFAULT : rect.right - rect.left;
    create.cy = rect.bottom == CW_USEDEFAULT ? CW_USEDEFAULT : rect.bottom - rect.top;
    create.style = style & ~WS_VISIBLE;
    create.lParam = reinterpret_cast<LPARAM>(this);
    HWND client = parentFrame->m_hWndMDIClient;
    HWND hwnd = reinterpret_cast<HWND>(
        ::SendMessageA(client, WM_MDICREATE, 0, reinterpret_cast<LPARAM>(&create)));
    if (!hwnd) {
        m_frame = nullptr;
        return FALSE;
    }
    if (style & WS_VISIBLE) {
        ::ShowWindow(hwnd, SW_SHOW);
        ::SendMessageA(client, WM_MDIACTIVATE, reinterpret_cast<WPARAM>(hwnd), 0);
    }
    return TRUE;
}

BOOL CMDIChildWnd::DestroyWindow()
{
    if (!m_hWnd)
        return FALSE;
    HWND client = GetParent(m_hWnd);
    if (!client)
        return CWnd::DestroyWindow();
    ::SendMessageA(client, WM_MDIDESTROY, reinterpret_cast<WPARAM>(m_hWnd), 0);
    return TRUE;
}

CFrameWnd* CMDIChildWnd::PromptFrame() { return m_frame; }

void CMDIChildWnd::OnSize(UINT, int, int) { Default(); }

LRESULT CMDIChildWnd::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    return ::DefMDIChildProcA(m_hWnd, message, wParam, lParam);
}

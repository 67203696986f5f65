#include "toolkit/window.h"

#include "toolkit/module_names.h"
#include "toolkit/window_class.h"

namespace {

const char kFrameClass[] = "TarnwellToolkitFrame";
const char kMDIChildClass[] = "TarnwellToolkitMDIChild";

// The message now being handled, so base handlers can pass it on unchanged.
// Kept outside the window object: a handler may delete its own window.
struct CurrentMessage {
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
};
thread_local const CurrentMessage* currentMessage = nullptr;

// SW_SHOWDEFAULT asks for the state the process's creator gave in its start-up
// information. Wine's ShowWindow does not look it up (it shows the window
// normal), so a maximized or minimized start is resolved here.
int ResolveShowDefault(int showCommand)
{
    if (showCommand != SW_SHOWDEFAULT)
        return showCommand;
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    GetStartupInfoA(&startup);
    if ((startup.dwFlags & STARTF_USESHOWWINDOW) != 0 && startup.wShowWindow != SW_SHOWDEFAULT)
        return startup.wShowWindow;
    return SW_SHOWNORMAL;
}

class CurrentMessageScope {
public:
    explicit CurrentMessageScope(const CurrentMessage* message) : m_saved(currentMessage)
    {
        currentMessage = message;
    }
    ~CurrentMessageScope() { currentMessage = m_saved; }

private:
    const CurrentMessage* m_saved;
};

// Menu and accelerator commands carry no control; a control's WM_COMMAND maps
// onto a command entry only for its plain click code.
bool IsCommandFor(const MessageMapEntry& entry, WPARAM wParam, LPARAM lParam)
{
    if (entry.id != LOWORD(wParam))
        return false;
    return lParam == 0 || HIWORD(wParam) == 0;
}

}  // namespace

const char* ToolkitFrameClassName() { return kFrameClass; }
const char* ToolkitMDIChildClassName() { return kMDIChildClass; }

CWnd::CWnd() : m_hWnd(nullptr) {}

CWnd::~CWnd()
{
    // An object destroyed while its window lives must not be reached through it again.
    if (m_hWnd && IsWindow(m_hWnd) &&
        GetWindowLongPtrA(m_hWnd, GWLP_USERDATA) == reinterpret_cast<LONG_PTR>(this))
        SetWindowLongPtrA(m_hWnd, GWLP_USERDATA, 0);
}

int CWnd::MessageBox(const char* text, const char* caption, UINT type)
{
    return ::MessageBoxA(m_hWnd, text, caption ? caption : AfxGetAppName(), type);
}

void CWnd::OnIdleUpdate() {}

BOOL CWnd::ShowWindow(int showCommand)
{
    return ::ShowWindow(m_hWnd, ResolveShowDefault(showCommand));
}

BOOL CWnd::DestroyWindow() { return m_hWnd ? ::DestroyWindow(m_hWnd) : FALSE; }

void CWnd::InvalidateRect(const RECT* rect, BOOL erase) { ::InvalidateRect(m_hWnd, rect, erase); }

void CWnd::Invalidate(BOOL erase) { ::InvalidateRect(m_hWnd, nullptr, erase); }

void CWnd::UpdateWindow() { ::UpdateWindow(m_hWnd); }

LRESULT CWnd::SendMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    return ::SendMessageA(m_hWnd, message, wParam, lParam);
}

void CWnd::GetClientRect(LPRECT rect) const { ::GetClientRect(m_hWnd, rect); }

const MessageMap* CWnd::GetThisMessageMap()
{
    static const MessageMapEntry entries[] = {{0, 0, MessageSignature::End, nullptr, nullptr}};
    static const MessageMap map = {nullptr, entries};
    return &map;
}

const MessageMap* CWnd::GetMessageMap() const { return GetThisMessageMap(); }

BOOL CWnd::PreTranslateMessage(MSG*) { return FALSE; }

bool CWnd::DispatchThroughMap(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result)
{
    for (const MessageMap* map = GetMessageMap(); map; map = map->base ? map->base() : nullptr) {
        for (const MessageMapEntry* entry = map->entries; entry->signature != MessageSignature::End;
             ++entry) {
            if (entry->message != message)
                continue;
            switch (entry->signature) {
            case MessageSignature::Command:
                if (!IsCommandFor(*entry, wParam, lParam))
                    continue;
                (this->*entry->plain)();
                result = 0;
                return true;
            case MessageSignature::Size:
                (this->*entry->size)(static_cast<UINT>(wParam), static_cast<short>(LOWORD(lParam)),
                                     static_cast<short>(HIWORD(lParam)));
                result = 0;
                return true;
            case MessageSignature::NoArgs:
                (this->*entry->plain)();
                result = 0;
                return true;
            case MessageSignature::End:
                break;
            }
        }
    }
    return false;
}

LRESULT CWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    LRESULT result = 0;
    if (DispatchThroughMap(message, wParam, lParam, result))
        return result;
    return DefWindowProc(message, wParam, lParam);
}

LRESULT CWnd::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    return ::DefWindowProcA(m_hWnd, message, wParam, lParam);
}

LRESULT CWnd::Default()
{
    if (!currentMessage)
        return 0;
    return DefWindowProc(currentMessage->message, currentMessage->wParam, currentMessage->lParam);
}

void CWnd::OnSize(UINT, int, int) { Default(); }
void CWnd::OnPaint() { Default(); }
void CWnd::OnDestroy() { Default(); }

void CWnd::PostNcDestroy() {}

CWnd* CWnd::AttachFromCreate(HWND hwnd, LPARAM lParam, bool mdiChild)
{
    const auto* create = reinterpret_cast<const CREATESTRUCTA*>(lParam);
    if (!create || !create->lpCreateParams)
        return nullptr;
    LPARAM param = reinterpret_cast<LPARAM>(create->lpCreateParams);
    if (mdiChild)
        param = reinterpret_cast<const MDICREATESTRUCTA*>(create->lpCreateParams)->lParam;
    CWnd* wnd = reinterpret_cast<CWnd*>(param);
    if (!wnd)
        return nullptr;
    wnd->m_hWnd = hwnd;
    SetWindowLongPtrA(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(wnd));
    return wnd;
}

LRESULT CWnd::Route(CWnd* wnd, HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    CurrentMessage current{message, wParam, lParam};
    CurrentMessageScope scope(&current);
    if (message != WM_NCDESTROY)
        return wnd->WindowProc(message, wParam, lParam);

    LRESULT result = wnd->WindowProc(message, wParam, lParam);
    SetWindowLongPtrA(hwnd, GWLP_USERDATA, 0);
    wnd->m_hWnd = nullptr;
    wnd->PostNcDestroy();
    return result;
}

LRESULT CWnd::FindAndRoute(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, bool mdiChild)
{
    CWnd* wnd = reinterpret_cast<CWnd*>(GetWindowLongPtrA(hwnd, GWLP_USERDATA));
    if (!wnd && message == WM_NCCREATE)
        wnd = AttachFromCreate(hwnd, lParam, mdiChild);
    if (wnd)
        return Route(wnd, hwnd, message, wParam, lParam);
    return mdiChild ? ::DefMDIChildProcA(hwnd, message, wParam, lParam)
                    : ::DefWindowProcA(hwnd, message, wParam, lParam);
}

LRESULT CALLBACK CWnd::FrameTrampoline(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    return FindAndRoute(hwnd, message, wParam, lParam, false);
}

LRESULT CALLBACK CWnd::MDIChildTrampoline(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    return FindAndRoute(hwnd, message, wParam, lParam, true);
}

bool EnsureToolkitClassesRegistered()
{
    const UINT style = CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW;
    return RegisterToolkitClass(kFrameClass, CWnd::FrameTrampoline, style, COLOR_WINDOW) &&
           RegisterToolkitClass(kMDIChildClass, CWnd::MDIChildTrampoline, style, COLOR_WINDOW);
}

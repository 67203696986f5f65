#include "toolkit/status_bar.h"

#include <commctrl.h>

#include <algorithm>
#include <cstring>

#include "toolkit/resource_string.h"

namespace {

// Room around an indicator's text inside its pane.
const int kPanePadding = 8;
const UINT_PTR kSubclassId = 1;

int LockKeyFor(UINT id)
{
    switch (id) {
    case ID_INDICATOR_CAPS:
        return VK_CAPITAL;
    case ID_INDICATOR_NUM:
        return VK_NUMLOCK;
    case ID_INDICATOR_SCRL:
        return VK_SCROLL;
    default:
        return 0;
    }
}

}  // namespace

CStatusBar::CStatusBar() = default;

CStatusBar::~CStatusBar()
{
    if (m_hWnd && IsWindow(m_hWnd))
        RemoveWindowSubclass(m_hWnd, SubclassProc, kSubclassId);
}

BOOL CStatusBar::Create(CWnd* parent, DWORD style, UINT id)
{
    if (!parent || m_hWnd)
        return FALSE;
    HWND hwnd =
        CreateWindowExA(0, STATUSCLASSNAMEA, "", style & ~static_cast<DWORD>(CBRS_ALIGN_ANY), 0, 0,
                        0, 0, parent->m_hWnd, reinterpret_cast<HMENU>(static_cast<UINT_PTR>(id)),
                        GetModuleHandleA(nullptr), nullptr);
    if (!hwnd)
        return FALSE;
    if (!SetWindowSubclass(hwnd, SubclassProc, kSubclassId, reinterpret_cast<DWORD_PTR>(this))) {
        ::DestroyWindow(hwnd);
        return FALSE;
    }
    m_hWnd = hwnd;
    // Like every toolkit window, the bar keeps its object in its user data.
    SetWindowLongPtrA(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    return TRUE;
}

CStatusBar* CStatusBar::FromHandle(HWND hwnd)
{
    // A bar keeps its object in its window's user data from Create until the
    // object goes; only the toolkit makes status controls in this program.
    char className[32] = {};
    if (!hwnd || !GetClassNameA(hwnd, className, sizeof className) ||
        lstrcmpiA(className, STATUSCLASSNAMEA) != 0)
        return nullptr;
    return reinterpret_cast<CStatusBar*>(GetWindowLongPtrA(hwnd, GWLP_USERDATA));
}

LRESULT CALLBACK CStatusBar::SubclassProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam,
                                          UINT_PTR, DWORD_PTR bar)
{
    // Removed before the control's own last message, as the subclass rules ask.
    if (message == WM_NCDESTROY)
        RemoveWindowSubclass(hwnd, SubclassProc, kSubclassId);
    return Route(reinterpret_cast<CStatusBar*>(bar), hwnd, message, wParam, lParam);
}

LRESULT CStatusBar::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    return DefSubclassProc(m_hWnd, message, wParam, lParam);
}

void CStatusBar::PostNcDestroy() { delete this; }

BOOL CStatusBar::SetIndicators(const UINT* ids, int count)
{
    if (!m_hWnd || count < 0 || (count > 0 && !ids))
        return FALSE;
    m_ids.assign(ids, ids + count);
    m_texts.clear();
    for (UINT id : m_ids)
        m_texts.push_back(id == ID_SEPARATOR ? std::string() : LoadResourceString(id));
    LayoutPanes();
    for (int index = 0; index < count; ++index)
        SetPaneText(index, m_texts[index].c_str());
    UpdateKeyIndicators();
    return TRUE;
}

BOOL CStatusBar::SetPaneText(int index, const char* text)
{
    if (!m_hWnd || index < 0 || index >= GetCount())
        return FALSE;
    WPARAM part = static_cast<WPARAM>(index);
    if (m_ids[index] == ID_SEPARATOR)
        part |= SBT_NOBORDERS;
    return static_cast<BOOL>(
        ::SendMessageA(m_hWnd, SB_SETTEXTA, part, reinterpret_cast<LPARAM>(text ? text : "")));
}

std::string CStatusBar::GetPaneText(int index) const
{
    if (!m_hWnd || index < 0 || index >= GetCount())
        return std::string();
    int length = LOWORD(::SendMessageA(m_hWnd, SB_GETTEXTLENGTHA, index, 0));
    std::string text(static_cast<size_t>(length) + 1, '\0');
    ::SendMessageA(m_hWnd, SB_GETTEXTA, index, reinterpret_cast<LPARAM>(&text[0]));
    text.resize(strlen(text.c_str()));
    return text;
}

void CStatusBar::UpdateKeyIndicators()
{
    for (int index = 0; index < GetCount(); ++index) {
        int key = LockKeyFor(m_ids[index]);
        if (!key)
            continue;
        bool on = (GetKeyState(key) & 1) != 0;
        std::string wanted = on ? m_texts[index] : std::string();
        if (GetPaneText(index) != wanted)
            SetPaneText(index, wanted.c_str());
    }
}

int CStatusBar::TextWidth(const std::string& text) const
{
    HDC dc = GetDC(m_hWnd);
    if (!dc)
        return 0;
    HFONT font = reinterpret_cast<HFONT>(::SendMessageA(m_hWnd, WM_GETFONT, 0, 0));
    if (!font)
        font = static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
    HGDIOBJ previous = ::SelectObject(dc, font);
    SIZE size{};
    GetTextExtentPoint32A(dc, text.c_str(), static_cast<int>(text.size()), &size);
    ::SelectObject(dc, previous);
    ReleaseDC(m_hWnd, dc);
    return size.cx;
}

void CStatusBar::LayoutPanes()
{
    if (!m_hWnd || m_ids.empty())
        return;
    RECT client{};
    ::GetClientRect(m_hWnd, &client);
    std::vector<int> widths;
    int indicatorsWidth = 0;
    for (size_t index = 0; index < m_ids.size(); ++index) {
        int width = m_ids[index] == ID_SEPARATOR && index == 0
                        ? 0
                        : TextWidth(m_texts[index]) + kPanePadding;
        widths.push_back(width);
        indicatorsWidth += width;
    }
    widths[0] = client.right - indicatorsWidth;
    if (widths[0] < 0)
        widths[0] = 0;
    std::vector<int> rightEdges;
    int edge = 0;
    for (int width : widths)
        rightEdges.push_back(edge += width);
    ::SendMessageA(m_hWnd, SB_SETPARTS, rightEdges.size(),
                   reinterpret_cast<LPARAM>(rightEdges.data()));
}

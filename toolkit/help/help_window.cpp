#include "toolkit/help/help_window.h"

#include <commctrl.h>

#include "toolkit/window_class.h"

namespace {

const char kWindowClass[] = "TarnwellToolkitHelp";
const char kPopupClass[] = "TarnwellToolkitHelpPopup";
const int kPopupTextWidth = 320;
const int kPopupMargin = 8;
const int kHelpWindowWidth = 520;
const int kHelpWindowHeight = 400;
const UINT_PTR kEscapeSubclassId = 1;

HWND helpWindow = nullptr;
HWND helpPopup = nullptr;

HFONT TextFont() { return static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT)); }

// Sizes above are for 96 DPI; the text's font grows with the display's DPI, so the
// windows grow with it and keep as many words to a line.
int ForDisplay(int pixels)
{
    HDC screen = GetDC(nullptr);
    const int dpi = GetDeviceCaps(screen, LOGPIXELSX);
    ReleaseDC(nullptr, screen);
    return MulDiv(pixels, dpi, 96);
}

bool IsEscape(UINT message, WPARAM wParam)
{
    return (message == WM_KEYDOWN || message == WM_CHAR) && wParam == VK_ESCAPE;
}

// The text keeps the focus, and an edit control outside a dialog ignores Escape: the key
// is caught on its way in. Posted, so the text is not destroyed inside its own procedure.
LRESULT CALLBACK HelpTextSubclassProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam,
                                      UINT_PTR, DWORD_PTR)
{
    if (IsEscape(message, wParam)) {
        if (message == WM_KEYDOWN)
            PostMessageA(GetParent(hwnd), WM_CLOSE, 0, 0);
        return 0;
    }
    if (message == WM_NCDESTROY)
        RemoveWindowSubclass(hwnd, HelpTextSubclassProc, kEscapeSubclassId);
    return DefSubclassProc(hwnd, message, wParam, lParam);
}

LRESULT CALLBACK HelpWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_KEYDOWN:
        if (wParam != VK_ESCAPE)
            return DefWindowProcA(hwnd, message, wParam, lParam);
        PostMessageA(hwnd, WM_CLOSE, 0, 0);
        return 0;
    case WM_SIZE:
        MoveWindow(GetDlgItem(hwnd, kHelpTextControlId), 0, 0, LOWORD(lParam), HIWORD(lParam),
                   TRUE);
        return 0;
    case WM_SETFOCUS:
        SetFocus(GetDlgItem(hwnd, kHelpTextControlId));
        return 0;
    case WM_DESTROY:
        if (helpWindow == hwnd)
            helpWindow = nullptr;
        return 0;
    default:
        return DefWindowProcA(hwnd, message, wParam, lParam);
    }
}

void PaintPopup(HWND hwnd)
{
    PAINTSTRUCT paint;
    HDC dc = BeginPaint(hwnd, &paint);
    char text[8192];
    int length = GetWindowTextA(hwnd, text, sizeof text);
    RECT area;
    GetClientRect(hwnd, &area);
    InflateRect(&area, -kPopupMargin, -kPopupMargin);
    HGDIOBJ previous = SelectObject(dc, TextFont());
    SetBkMode(dc, TRANSPARENT);
    DrawTextA(dc, text, length, &area, DT_WORDBREAK | DT_NOPREFIX | DT_EXPANDTABS);
    SelectObject(dc, previous);
    EndPaint(hwnd, &paint);
}

LRESULT CALLBACK HelpPopupProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_PAINT:
        PaintPopup(hwnd);
        return 0;
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
        DestroyWindow(hwnd);
        return 0;
    case WM_ACTIVATE:
        // Not destroyed inside the activation change itself.
        if (LOWORD(wParam) == WA_INACTIVE)
            PostMessageA(hwnd, WM_CLOSE, 0, 0);
        return 0;
    case WM_DESTROY:
        if (helpPopup == hwnd)
            helpPopup = nullptr;
        return 0;
    default:
        return DefWindowProcA(hwnd, message, wParam, lParam);
    }
}

bool RegisterHelpClasses()
{
    return RegisterToolkitClass(kWindowClass, HelpWindowProc, 0, COLOR_WINDOW) &&
           RegisterToolkitClass(kPopupClass, HelpPopupProc, CS_SAVEBITS | CS_DROPSHADOW,
                                COLOR_INFOBK);
}

RECT WorkArea()
{
    RECT work{};
    SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0);
    return work;
}

// Moves the top-left corner so that a window of this size lies on the work area where it can.
POINT KeptOnWorkArea(POINT at, SIZE size)
{
    RECT work = WorkArea();
    if (at.x + size.cx > work.right)
        at.x = work.right - size.cx;
    if (at.y + size.cy > work.bottom)
        at.y = work.bottom - size.cy;
    if (at.x < work.left)
        at.x = work.left;
    if (at.y < work.top)
        at.y = work.top;
    return at;
}

// Centred over the owner's top-level window; over the work area when it has none to show.
POINT HelpWindowPosition(HWND owner, SIZE size)
{
    HWND root = owner ? GetAncestor(owner, GA_ROOT) : nullptr;
    RECT over = WorkArea();
    if (root && IsWindowVisible(root) && !IsIconic(root))
        GetWindowRect(root, &over);
    POINT at{over.left + (over.right - over.left - size.cx) / 2,
             over.top + (over.bottom - over.top - size.cy) / 2};
    return KeptOnWorkArea(at, size);
}

HWND CreateHelpWindow(HWND owner)
{
    const SIZE size{ForDisplay(kHelpWindowWidth), ForDisplay(kHelpWindowHeight)};
    POINT at = HelpWindowPosition(owner, size);
    HWND hwnd = CreateWindowExA(0, kWindowClass, "", WS_OVERLAPPEDWINDOW, at.x, at.y, size.cx,
                                size.cy, nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
    if (!hwnd)
        return nullptr;
    HWND text = CreateWindowExA(
        WS_EX_CLIENTEDGE, "EDIT", "",
        WS_CHILD | WS_VISIBLE | WS_VSCROLL | ES_MULTILINE | ES_READONLY | ES_AUTOVSCROLL, 0, 0, 0,
        0, hwnd, reinterpret_cast<HMENU>(static_cast<INT_PTR>(kHelpTextControlId)),
        GetModuleHandleA(nullptr), nullptr);
    if (!text || !SetWindowSubclass(text, HelpTextSubclassProc, kEscapeSubclassId, 0)) {
        DestroyWindow(hwnd);
        return nullptr;
    }
    SendMessageA(text, WM_SETFONT, reinterpret_cast<WPARAM>(TextFont()), FALSE);
    RECT client;
    GetClientRect(hwnd, &client);
    MoveWindow(text, 0, 0, client.right, client.bottom, FALSE);
    return hwnd;
}

SIZE PopupSize(const std::string& text)
{
    RECT area{0, 0, ForDisplay(kPopupTextWidth), 0};
    HDC dc = GetDC(nullptr);
    HGDIOBJ previous = SelectObject(dc, TextFont());
    DrawTextA(dc, text.c_str(), static_cast<int>(text.size()), &area,
              DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX | DT_EXPANDTABS);
    SelectObject(dc, previous);
    ReleaseDC(nullptr, dc);
    return SIZE{area.right + 2 * kPopupMargin + 2, area.bottom + 2 * kPopupMargin + 2};
}

// Just inside the owner's top-left corner, kept on the work area.
POINT PopupPosition(HWND owner, SIZE size)
{
    RECT ownerRect{40, 40, 40, 40};
    if (owner)
        GetWindowRect(owner, &ownerRect);
    return KeptOnWorkArea(POINT{ownerRect.left + 24, ownerRect.top + 24}, size);
}

}  // namespace

HWND ShowHelpWindow(HWND owner, const HelpTopic& topic)
{
    if (!RegisterHelpClasses())
        return nullptr;
    if (!helpWindow || !IsWindow(helpWindow))
        helpWindow = CreateHelpWindow(owner);
    if (!helpWindow)
        return nullptr;
    SetWindowTextA(helpWindow, topic.title.c_str());
    SetDlgItemTextA(helpWindow, kHelpTextControlId, topic.body.c_str());
    ShowWindow(helpWindow, IsIconic(helpWindow) ? SW_RESTORE : SW_SHOW);
    SetForegroundWindow(helpWindow);
    return helpWindow;
}

HWND ShowHelpPopup(HWND owner, const HelpTopic& topic)
{
    if (!RegisterHelpClasses())
        return nullptr;
    if (helpPopup && IsWindow(helpPopup))
        DestroyWindow(helpPopup);
    HWND root = owner ? GetAncestor(owner, GA_ROOT) : nullptr;
    SIZE size = PopupSize(topic.body);
    POINT at = PopupPosition(root, size);
    helpPopup = CreateWindowExA(WS_EX_TOOLWINDOW, kPopupClass, topic.body.c_str(),
                                WS_POPUP | WS_BORDER, at.x, at.y, size.cx, size.cy, root, nullptr,
                                GetModuleHandleA(nullptr), nullptr);
    if (!helpPopup)
        return nullptr;
    ShowWindow(helpPopup, SW_SHOW);
    SetForegroundWindow(helpPopup);
    SetFocus(helpPopup);
    return helpPopup;
}

void CloseHelpWindows()
{
    if (helpPopup && IsWindow(helpPopup))
        DestroyWindow(helpPopup);
    if (helpWindow && IsWindow(helpWindow))
        DestroyWindow(helpWindow);
}

HWND GetHelpWindow() { return helpWindow; }
HWND GetHelpPopup() { return helpPopup; }

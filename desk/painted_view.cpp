#include "desk/painted_view.h"

#include <windowsx.h>

#include <utility>

namespace {

PaintedViewHandlers* HandlersOf(HWND view)
{
    return reinterpret_cast<PaintedViewHandlers*>(GetWindowLongPtrA(view, GWLP_USERDATA));
}

// Drawn into a bitmap first and copied in one step: no flicker on a resize.
void Paint(HWND view, const PaintedViewHandlers& handlers)
{
    PAINTSTRUCT paint;
    HDC screen = BeginPaint(view, &paint);
    RECT client;
    GetClientRect(view, &client);
    const SIZE size{client.right, client.bottom};
    if (size.cx > 0 && size.cy > 0 && handlers.paint) {
        HDC memory = CreateCompatibleDC(screen);
        HBITMAP bitmap = CreateCompatibleBitmap(screen, size.cx, size.cy);
        HGDIOBJ previous = SelectObject(memory, bitmap);
        handlers.paint(memory, size, GetFocus() == view);
        BitBlt(screen, 0, 0, size.cx, size.cy, memory, 0, 0, SRCCOPY);
        SelectObject(memory, previous);
        DeleteObject(bitmap);
        DeleteDC(memory);
    }
    EndPaint(view, &paint);
}

bool IsViewKey(WPARAM key)
{
    switch (key) {
    case VK_LEFT:
    case VK_RIGHT:
    case VK_UP:
    case VK_DOWN:
    case VK_HOME:
    case VK_END:
    case VK_PRIOR:
    case VK_NEXT:
    case VK_RETURN:
        return true;
    default:
        return false;
    }
}

LRESULT CALLBACK ViewProcedure(HWND view, UINT message, WPARAM wParam, LPARAM lParam)
{
    PaintedViewHandlers* handlers = HandlersOf(view);
    switch (message) {
    case WM_PAINT:
        if (!handlers)
            break;
        Paint(view, *handlers);
        return 0;
    case WM_ERASEBKGND:
        return 1;  // the paint covers the whole view
    case WM_GETDLGCODE: {
        // The arrows and Enter are the view's own; Tab and the access keys
        // stay the dialog manager's.
        const auto* key = reinterpret_cast<const MSG*>(lParam);
        LRESULT code = DLGC_WANTARROWS;
        if (key && key->message == WM_KEYDOWN && IsViewKey(key->wParam))
            code |= DLGC_WANTMESSAGE;
        return code;
    }
    case WM_KEYDOWN:
        if (handlers && handlers->key && IsViewKey(wParam) && handlers->key(wParam))
            return 0;
        break;
    case WM_LBUTTONDOWN:
        SetFocus(view);
        if (handlers && handlers->click)
            handlers->click(POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
        return 0;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
    case WM_SIZE:
        InvalidateRect(view, nullptr, FALSE);
        break;
    case WM_NCDESTROY:
        SetWindowLongPtrA(view, GWLP_USERDATA, 0);
        delete handlers;
        break;
    default:
        break;
    }
    return DefWindowProcA(view, message, wParam, lParam);
}

}  // namespace

bool RegisterPaintedView()
{
    static const bool registered = [] {
        WNDCLASSA viewClass{};
        viewClass.lpfnWndProc = ViewProcedure;
        viewClass.hInstance = GetModuleHandleA(nullptr);
        viewClass.hCursor = LoadCursor(nullptr, IDC_ARROW);
        viewClass.lpszClassName = kPaintedViewClass;
        return RegisterClassA(&viewClass) != 0;
    }();
    return registered;
}

void SetPaintedViewHandlers(HWND view, PaintedViewHandlers handlers)
{
    delete HandlersOf(view);
    SetWindowLongPtrA(view, GWLP_USERDATA,
                      reinterpret_cast<LONG_PTR>(new PaintedViewHandlers(std::move(handlers))));
    InvalidateRect(view, nullptr, FALSE);
}

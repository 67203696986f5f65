#include "toolkit/drawing.h"

#include <cstring>
#include <utility>

#include "toolkit/window.h"

namespace {

// A wrapper holds one handle at a time, and never a null one.
template <class Handle>
BOOL TakeHandle(Handle& held, Handle handle)
{
    if (held || !handle)
        return FALSE;
    held = handle;
    return TRUE;
}

}  // namespace

CGdiObject::CGdiObject() : m_hObject(nullptr) {}

CGdiObject::~CGdiObject() { DeleteObject(); }

BOOL CGdiObject::Attach(HGDIOBJ object) { return TakeHandle(m_hObject, object); }

HGDIOBJ CGdiObject::Detach() { return std::exchange(m_hObject, nullptr); }

BOOL CGdiObject::DeleteObject()
{
    if (!m_hObject)
        return FALSE;
    BOOL deleted = ::DeleteObject(m_hObject);
    m_hObject = nullptr;
    return deleted;
}

CPen::CPen() = default;

CPen::CPen(int style, int width, COLORREF color) { CreatePen(style, width, color); }

BOOL CPen::CreatePen(int style, int width, COLORREF color)
{
    return Attach(::CreatePen(style, width, color));
}

CBrush::CBrush() = default;

CBrush::CBrush(COLORREF color) { CreateSolidBrush(color); }

BOOL CBrush::CreateSolidBrush(COLORREF color) { return Attach(::CreateSolidBrush(color)); }

CDC::CDC() : m_hDC(nullptr) {}

CDC::CDC(HDC dc) : m_hDC(dc) {}

CDC::~CDC() = default;

BOOL CDC::Attach(HDC dc) { return TakeHandle(m_hDC, dc); }

HDC CDC::Detach() { return std::exchange(m_hDC, nullptr); }

HGDIOBJ CDC::SelectObject(CGdiObject* object)
{
    return object ? SelectObject(object->m_hObject) : nullptr;
}

HGDIOBJ CDC::SelectObject(HGDIOBJ object)
{
    return object ? ::SelectObject(m_hDC, object) : nullptr;
}

int CDC::SetBkMode(int mode) { return ::SetBkMode(m_hDC, mode); }

int CDC::SetMapMode(int mode) { return ::SetMapMode(m_hDC, mode); }

POINT CDC::MoveTo(int x, int y)
{
    POINT previous{};
    ::MoveToEx(m_hDC, x, y, &previous);
    return previous;
}

BOOL CDC::LineTo(int x, int y) { return ::LineTo(m_hDC, x, y); }

BOOL CDC::Rectangle(int left, int top, int right, int bottom)
{
    return ::Rectangle(m_hDC, left, top, right, bottom);
}

BOOL CDC::TextOut(int x, int y, const char* text)
{
    return text ? TextOut(x, y, text, static_cast<int>(strlen(text))) : FALSE;
}

BOOL CDC::TextOut(int x, int y, const char* text, int length)
{
    return text && length >= 0 ? ::TextOutA(m_hDC, x, y, text, length) : FALSE;
}

CPaintDC::CPaintDC(CWnd* wnd) : m_ps{}, m_paintedWindow(wnd ? wnd->m_hWnd : nullptr)
{
    m_hDC = BeginPaint(m_paintedWindow, &m_ps);
}

CPaintDC::~CPaintDC()
{
    if (m_hDC)
        EndPaint(m_paintedWindow, &m_ps);
}

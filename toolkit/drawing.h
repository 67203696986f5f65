// Device contexts and the GDI objects drawn with them; each object deleted once, with its wrapper.
#pragma once

#include <windows.h>

class CWnd;

class CGdiObject {
public:
    CGdiObject();
    virtual ~CGdiObject();
    CGdiObject(const CGdiObject&) = delete;
    CGdiObject& operator=(const CGdiObject&) = delete;

    HGDIOBJ m_hObject;

    // Takes ownership of a handle; fails when the wrapper already holds one.
    BOOL Attach(HGDIOBJ object);
    // Gives up ownership without deleting.
    HGDIOBJ Detach();
    BOOL DeleteObject();
};

class CPen : public CGdiObject {
public:
    CPen();
    CPen(int style, int width, COLORREF color);
    BOOL CreatePen(int style, int width, COLORREF color);
    operator HPEN() const { return static_cast<HPEN>(m_hObject); }
};

class CBrush : public CGdiObject {
public:
    CBrush();
    // A solid brush of that colour.
    explicit CBrush(COLORREF color);
    BOOL CreateSolidBrush(COLORREF color);
    operator HBRUSH() const { return static_cast<HBRUSH>(m_hObject); }
};

// Wraps a device context it does not own: the destructor neither deletes nor releases it.
class CDC {
public:
    CDC();
    explicit CDC(HDC dc);
    virtual ~CDC();
    CDC(const CDC&) = delete;
    CDC& operator=(const CDC&) = delete;

    HDC m_hDC;

    BOOL Attach(HDC dc);
    HDC Detach();
    operator HDC() const { return m_hDC; }

    // Both answer the handle that was selected before.
    HGDIOBJ SelectObject(CGdiObject* object);
    HGDIOBJ SelectObject(HGDIOBJ object);
    int SetBkMode(int mode);
    int SetMapMode(int mode);
    POINT MoveTo(int x, int y);
    BOOL LineTo(int x, int y);
    BOOL Rectangle(int left, int top, int right, int bottom);
    BOOL TextOut(int x, int y, const char* text);
    BOOL TextOut(int x, int y, const char* text, int length);
};

// BeginPaint on construction, EndPaint on destruction.
class CPaintDC : public CDC {
public:
    explicit CPaintDC(CWnd* wnd);
    ~CPaintDC() override;

    PAINTSTRUCT m_ps;

private:
    HWND m_paintedWindow;
};

// Frame windows: the plain frame, the MDI frame with its client area, MDI children.
#pragma once

#include <windows.h>

#include "toolkit/window.h"

// A creation context names the views to build inside a new frame. This toolkit's frames hold
// no views, so callers pass nullptr and Create ignores it.
class CStatusBar;
class CMDIFrameWnd;

class CFrameWnd : public CWnd {
public:
    CFrameWnd();
    ~CFrameWnd() override;

    // CW_USEDEFAULT position and size.
    static const RECT rectDefault;

    // className nullptr: the toolkit's frame class (background: the system window colour).
    BOOL Create(const char* className, const char* title, DWORD style = WS_OVERLAPPEDWINDOW,
                const RECT& rect = rectDefault, CWnd* parent = nullptr,
                const char* menuName = nullptr, DWORD exStyle = 0);
    BOOL LoadAccelTable(const char* resourceName);
    // Into the status bar's message pane.
    void SetMessageText(const char* text);
    // Idle-time work of the main frame: the status bar's key indicators.
    void OnIdleUpdate() override;
    // Opens the application's help file (the executable's name with ".HLP") for this frame's
    // top-level window. On the frame, not on CWnd: it needs the application object, which sits
    // above the window layer.
    virtual void WinHelp(ULONG_PTR data, UINT command = HELP_CONTEXT);

    BOOL PreTranslateMessage(MSG* msg) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    // Lays out the status bar and the client area.
    void OnSize(UINT type, int cx, int cy);

    HACCEL m_hAccelTable;

    DECLARE_MESSAGE_MAP()

protected:
    // Called while the window is being created (WM_CREATE) to make its client area.
    virtual BOOL OnCreateClient();
    // Places the client area above the status bar.
    void RecalcLayout();
    virtual HWND ClientAreaWindow() const { return nullptr; }
    // The frame whose status bar shows this window's menu prompts.
    virtual CFrameWnd* PromptFrame() { return this; }
    // Heap-allocated frames delete themselves once their window is gone; the main window's
    // going also ends the application's message loop.
    void PostNcDestroy() override;

private:
    // The status bar made on this frame with the id AFX_IDW_STATUS_BAR, or nullptr.
    CStatusBar* StatusBar() const;
    void ShowMenuPrompt(UINT itemId, UINT flags, HMENU menu);
    void ShowIdleMessage();
};

class CMDIFrameWnd : public CFrameWnd {
public:
    CMDIFrameWnd();

    // The MDI client window (child id AFX_IDW_PANE_FIRST), made by Create.
    HWND m_hWndMDIClient;
    HWND GetMDIClient() const { return m_hWndMDIClient; }

    BOOL PreTranslateMessage(MSG* msg) override;

protected:
    BOOL OnCreateClient() override;
    HWND ClientAreaWindow() const override { return m_hWndMDIClient; }
    LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
};

class CMDIChildWnd : public CFrameWnd {
public:
    CMDIChildWnd();

    // parentFrame nullptr: the application's main window. A WS_VISIBLE child is shown and
    // activated.
    BOOL Create(const char* className, const char* title,
                DWORD style = WS_CHILD | WS_VISIBLE | WS_OVERLAPPEDWINDOW,
                const RECT& rect = rectDefault, CMDIFrameWnd* parentFrame = nullptr);
    // Through the MDI client, which keeps its own bookkeeping of children.
    BOOL DestroyWindow() override;
    CMDIFrameWnd* GetMDIFrame() const { return m_frame; }

    void OnSize(UINT type, int cx, int cy);

    DECLARE_MESSAGE_MAP()

protected:
    LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    BOOL OnCreateClient() override { return TRUE; }
    CFrameWnd* PromptFrame() override;

private:
    CMDIFrameWnd* m_frame;
};

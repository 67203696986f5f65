// CWnd and the message maps that route a window's messages to member handlers.
#pragma once

#include <windows.h>

class CWnd;

// How a map entry's handler is called.
enum class MessageSignature {
    End,      // terminates a map's table
    Command,  // void (), for WM_COMMAND with one command id
    Size,     // void (UINT type, int cx, int cy)
    NoArgs,   // void (), for messages whose parameters the handler ignores
};

using CommandHandler = void (CWnd::*)();
using SizeHandler = void (CWnd::*)(UINT, int, int);

struct MessageMapEntry {
    UINT message;
    UINT id;  // command id for WM_COMMAND entries, 0 otherwise
    MessageSignature signature;
    CommandHandler plain;  // Command and NoArgs entries
    SizeHandler size;      // Size entries
};

struct MessageMap {
    const MessageMap* (*base)();  // the base class's map, nullptr for CWnd
    const MessageMapEntry* entries;
};

#define DECLARE_MESSAGE_MAP()                     \
protected:                                        \
    static const MessageMap* GetThisMessageMap(); \
                                                  \
public:                                           \
    const MessageMap* GetMessageMap() const override;

#define BEGIN_MESSAGE_MAP(theClass, baseClass)                                        \
    const MessageMap* theClass::GetMessageMap() const { return GetThisMessageMap(); } \
    const MessageMap* theClass::GetThisMessageMap()                                   \
    {                                                                                 \
        using ThisClass [[maybe_unused]] = theClass;                                  \
        using TheBaseClass = baseClass;                                               \
        static const MessageMapEntry entries[] = {
#define END_MESSAGE_MAP()                                                      \
    {                                                                          \
        0, 0, MessageSignature::End, nullptr, nullptr                          \
    }                                                                          \
    }                                                                          \
    ;                                                                          \
    static const MessageMap map = {&TheBaseClass::GetThisMessageMap, entries}; \
    return &map;                                                               \
    }

// memberFn is a full pointer to member: ON_COMMAND(200, &CMainWnd::OnAddEntry).
#define ON_COMMAND(id, memberFn)                                   \
    {WM_COMMAND, static_cast<UINT>(id), MessageSignature::Command, \
     static_cast<CommandHandler>(memberFn), nullptr},

#define ON_WM_SIZE() \
    {WM_SIZE, 0, MessageSignature::Size, nullptr, static_cast<SizeHandler>(&ThisClass::OnSize)},

#define ON_WM_PAINT()                                                                         \
    {WM_PAINT, 0, MessageSignature::NoArgs, static_cast<CommandHandler>(&ThisClass::OnPaint), \
     nullptr},

#define ON_WM_DESTROY()                                                                           \
    {WM_DESTROY, 0, MessageSignature::NoArgs, static_cast<CommandHandler>(&ThisClass::OnDestroy), \
     nullptr},

// The window's own timers (SetTimer with no procedure); the handler tells none from another.
#define ON_WM_TIMER()                                                                         \
    {WM_TIMER, 0, MessageSignature::NoArgs, static_cast<CommandHandler>(&ThisClass::OnTimer), \
     nullptr},

// The application gaining or losing the focus; the handler calls Default().
#define ON_WM_ACTIVATEAPP()                       \
    {WM_ACTIVATEAPP, 0, MessageSignature::NoArgs, \
     static_cast<CommandHandler>(&ThisClass::OnActivateApp), nullptr},

class CWnd {
public:
    CWnd();
    virtual ~CWnd();
    CWnd(const CWnd&) = delete;
    CWnd& operator=(const CWnd&) = delete;

    HWND m_hWnd;

    operator HWND() const { return m_hWnd; }

    // Owned by this window; the application's name is the caption when none is given.
    int MessageBox(const char* text, const char* caption = nullptr, UINT type = MB_OK);
    // Idle-time work, called on the application's main window when its queue runs empty,
    // so that the application needs to know no kind of window beyond this one.
    virtual void OnIdleUpdate();

    BOOL ShowWindow(int showCommand);
    virtual BOOL DestroyWindow();
    void InvalidateRect(const RECT* rect, BOOL erase = TRUE);
    void Invalidate(BOOL erase = TRUE);
    void UpdateWindow();
    LRESULT SendMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0);
    void GetClientRect(LPRECT rect) const;

    virtual const MessageMap* GetMessageMap() const;
    // Routes one message: the message map chain first, then the default procedure.
    virtual LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam);
    // Handles messages before the message loop dispatches them; TRUE when consumed.
    virtual BOOL PreTranslateMessage(MSG* msg);

    // The base handlers: default processing of the message being handled.
    void OnSize(UINT type, int cx, int cy);
    void OnPaint();
    void OnDestroy();

protected:
    static const MessageMap* GetThisMessageMap();
    // The system procedure for messages nobody handled (differs per window kind).
    virtual LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam);
    // Default processing of the message now being handled.
    LRESULT Default();
    // Called after the window is gone (WM_NCDESTROY); frames delete themselves here.
    virtual void PostNcDestroy();

    // Window procedures of the toolkit's window kinds. Each finds the object once,
    // from the create parameters, and keeps it in the window's user data.
    static LRESULT CALLBACK FrameTrampoline(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
    static LRESULT CALLBACK MDIChildTrampoline(HWND hwnd, UINT message, WPARAM wParam,
                                               LPARAM lParam);
    // Hands one message to the object a window procedure found; ends the object's tie at
    // WM_NCDESTROY.
    static LRESULT Route(CWnd* wnd, HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

private:
    friend bool EnsureToolkitClassesRegistered();
    bool DispatchThroughMap(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result);
    static CWnd* AttachFromCreate(HWND hwnd, LPARAM lParam, bool mdiChild);
    // The trampolines' one body; a window whose object is not found yet gets its
    // kind's system procedure.
    static LRESULT FindAndRoute(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam,
                                bool mdiChild);
};

// Name of the window class the toolkit's frames use when none is given.
const char* ToolkitFrameClassName();
const char* ToolkitMDIChildClassName();
// Registers the toolkit's frame and MDI child classes once for this module; false when the
// system refuses them.
bool EnsureToolkitClassesRegistered();

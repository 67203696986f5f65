/*
 * Wraps the Win32 calls with which tests read and operate dialogs on their own thread's desktop.
 * To find a message box, the top-level windows are walked from the front, each candidate is tested
 * by class and text control, and the match is read into a MessageBoxInfo. Its icon is found by
 * enumerating the box's children and named by comparing handles. Input goes in at three levels:
 * messages sent or posted to controls, the thread's key state table, and keystrokes injected into
 * the system.
 */
#include "tests/gui_support/controls.h"

#include <cstring>

namespace gui_test {
namespace {

// The text control every system message box has, on Windows and under Wine.
const int kMessageBoxTextId = 0xFFFF;

// Ignores case, as Windows itself does with class names.
bool HasClass(HWND hwnd, const char* className)
{
    char name[32] = {};
    GetClassNameA(hwnd, name, sizeof name);
    return _stricmp(name, className) == 0;
}

struct IconSearch {
    HICON icon = nullptr;
    bool found = false;
};

// Returning TRUE goes on to the next child and FALSE ends the enumeration, so the first visible
// icon control wins. The static control's type is a number in the low style bits, not a flag, so
// it is masked out and compared whole.
BOOL CALLBACK FindIconControl(HWND child, LPARAM param)
{
    auto* search = reinterpret_cast<IconSearch*>(param);
    LONG style = GetWindowLongA(child, GWL_STYLE);
    if (!HasClass(child, "Static") || (style & SS_TYPEMASK) != SS_ICON || !IsWindowVisible(child))
        return TRUE;
    search->icon = reinterpret_cast<HICON>(SendMessageA(child, STM_GETICON, 0, 0));
    search->found = true;
    return FALSE;
}

// The box shows one of the shared system icons; the same handle comes back from LoadIcon.
IconKind ClassifyIcon(HICON icon)
{
    if (!icon)
        return IconKind::None;
    struct Known {
        LPCSTR id;
        IconKind kind;
    };
    const Known known[] = {{IDI_EXCLAMATION, IconKind::Warning},
                           {IDI_ASTERISK, IconKind::Information},
                           {IDI_HAND, IconKind::Error},
                           {IDI_QUESTION, IconKind::Question}};
    for (const Known& candidate : known)
        if (LoadIconA(nullptr, candidate.id) == icon)
            return candidate.kind;
    // An icon that is present but matches none of the four, such as a program's own.
    return IconKind::Other;
}

}  // namespace

std::string WindowText(HWND hwnd)
{
    int length = GetWindowTextLengthA(hwnd);
    // One byte more than the length, for the terminator that GetWindowTextA writes.
    std::string text(static_cast<size_t>(length) + 1, '\0');
    GetWindowTextA(hwnd, &text[0], length + 1);
    // The reported length may exceed the real text, so the string is cut at the first null.
    text.resize(strlen(text.c_str()));
    return text;
}

std::string ControlText(HWND dialog, int id)
{
    HWND control = GetDlgItem(dialog, id);
    // A missing control and an empty one both give an empty string.
    return control ? WindowText(control) : std::string();
}

void SetControlText(HWND dialog, int id, const std::string& text)
{
    SetDlgItemTextA(dialog, id, text.c_str());
}

void ClickButton(HWND dialog, int id)
{
    HWND button = GetDlgItem(dialog, id);
    // A missing button is passed over silently; the caller notices only by the lack of an effect.
    if (button)
        SendMessageA(button, BM_CLICK, 0, 0);
}

void PostCommand(HWND dialog, int id)
{
    // Built like a button's own notification: id in the low word, click code in the high word,
    // control handle in lParam.
    PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED),
                 reinterpret_cast<LPARAM>(GetDlgItem(dialog, id)));
}

bool IsChecked(HWND dialog, int id) { return IsDlgButtonChecked(dialog, id) == BST_CHECKED; }

HWND ButtonWithId(HWND dialog, int id)
{
    // GetDlgItem stops at the first child with the id, whatever its class, so the direct children
    // are walked here and the class is checked too.
    for (HWND child = GetWindow(dialog, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
        if (GetDlgCtrlID(child) == id && HasClass(child, "Button"))
            return child;
    return nullptr;
}

std::ostream& operator<<(std::ostream& out, IconKind kind)
{
    switch (kind) {
    case IconKind::None:
        return out << "none";
    case IconKind::Warning:
        return out << "warning";
    case IconKind::Information:
        return out << "information";
    case IconKind::Error:
        return out << "error";
    case IconKind::Question:
        return out << "question";
    case IconKind::Other:
        return out << "other";
    }
    return out;
}

bool IsMessageBox(HWND dialog)
{
    // All standard dialogs share class #32770, so the class alone would not tell a message box
    // from them.
    return dialog && HasClass(dialog, "#32770") && GetDlgItem(dialog, kMessageBoxTextId) != nullptr;
}

MessageBoxInfo ReadMessageBox(HWND box)
{
    MessageBoxInfo info;
    // The default result has a null hwnd, which callers read as no box.
    if (!IsMessageBox(box))
        return info;
    info.hwnd = box;
    info.text = ControlText(box, kMessageBoxTextId);
    info.caption = WindowText(box);
    IconSearch search;
    EnumChildWindows(box, FindIconControl, reinterpret_cast<LPARAM>(&search));
    info.icon = search.found ? ClassifyIcon(search.icon) : IconKind::None;
    return info;
}

MessageBoxInfo FindMessageBox()
{
    DWORD thread = GetCurrentThreadId();
    for (HWND hwnd = GetTopWindow(nullptr); hwnd; hwnd = GetWindow(hwnd, GW_HWNDNEXT)) {
        if (GetWindowThreadProcessId(hwnd, nullptr) == thread && IsWindowVisible(hwnd) &&
            IsMessageBox(hwnd))
            return ReadMessageBox(hwnd);
    }
    return MessageBoxInfo();
}

void AnswerMessageBox(HWND box, int buttonId) { PostCommand(box, buttonId); }

void SetLockKey(int virtualKey, bool on)
{
    BYTE keys[256];
    GetKeyboardState(keys);
    // Bit 0 is the toggle state and the high bit means held down, so only bit 0 changes: 0x81
    // switched off becomes 0x80.
    keys[virtualKey] = static_cast<BYTE>((keys[virtualKey] & ~1) | (on ? 1 : 0));
    SetKeyboardState(keys);
}

void TypeAltF4()
{
    INPUT keys[4] = {};
    // Alt goes down first and comes up last, so F4 is pressed and released while it is held.
    const WORD sequence[4] = {VK_MENU, VK_F4, VK_F4, VK_MENU};
    for (int i = 0; i < 4; ++i) {
        keys[i].type = INPUT_KEYBOARD;
        keys[i].ki.wVk = sequence[i];
        keys[i].ki.dwFlags = i < 2 ? 0 : KEYEVENTF_KEYUP;
    }
    // One call for all four, so no other input can fall between them.
    SendInput(4, keys, sizeof keys[0]);
}

}  // namespace gui_test

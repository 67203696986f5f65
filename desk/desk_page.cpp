#include "desk/desk_page.h"

#include <commctrl.h>
#include <shlobj.h>

#include <vector>

#include "tool/secrets/secret_text.h"
#include "toolkit/accessible_names.h"
#include "toolkit/secret_edit.h"

namespace {

constexpr const char* kPageClass = "TarnwellDeskPage";

bool RegisterPageClass()
{
    static const bool registered = [] {
        WNDCLASSA pageClass{};
        pageClass.lpfnWndProc = DefWindowProcA;
        pageClass.hInstance = GetModuleHandleA(nullptr);
        pageClass.hCursor = LoadCursor(nullptr, IDC_ARROW);
        pageClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
        pageClass.lpszClassName = kPageClass;
        return RegisterClassA(&pageClass) != 0;
    }();
    return registered;
}

}  // namespace

bool DeskPage::Create(HWND parent)
{
    if (!RegisterPageClass())
        return false;
    // A control parent: Tab and the access keys reach into the page.
    window = CreateWindowExA(WS_EX_CONTROLPARENT, kPageClass, Title(), WS_CHILD | WS_CLIPCHILDREN,
                             0, 0, 0, 0, parent, nullptr, GetModuleHandleA(nullptr), nullptr);
    if (!window)
        return false;
    SetWindowLongPtrA(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    SetWindowLongPtrA(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&DeskPage::Procedure));
    font = static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
    CreateControls();
    return true;
}

LRESULT CALLBACK DeskPage::Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    auto* page = reinterpret_cast<DeskPage*>(GetWindowLongPtrA(window, GWLP_USERDATA));
    if (page) {
        switch (message) {
        case WM_COMMAND:
            page->OnCommand(LOWORD(wParam), HIWORD(wParam));
            return 0;
        case WM_NOTIFY:
            return page->OnNotify(*reinterpret_cast<const NMHDR*>(lParam));
        case WM_SIZE:
            page->Layout(LOWORD(lParam), HIWORD(lParam));
            return 0;
        case WM_NEXTDLGCTL:
            // A multi-line edit hands Tab on to its parent: the frame moves the focus.
            return SendMessageA(GetAncestor(window, GA_ROOT), message, wParam, lParam);
        default:
            if (page->OnMessage(message, wParam, lParam))
                return 0;
            break;
        }
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

HWND DeskPage::AddControl(const char* className, const char* text, DWORD style, int id,
                          DWORD exStyle)
{
    HWND control = CreateWindowExA(
        exStyle, className, text, WS_CHILD | WS_VISIBLE | style, 0, 0, 10, 10, window,
        reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), GetModuleHandleA(nullptr), nullptr);
    SendMessageA(control, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    return control;
}

HWND DeskPage::AddLabelled(const char* label, const char* className, DWORD style, int id,
                           DWORD exStyle)
{
    AddControl("STATIC", label, SS_LEFT, -1);
    HWND control = AddControl(className, "", style, id, exStyle);
    toolkit::SetAccessibleName(control, toolkit::SpokenLabel(label));
    return control;
}

std::string DeskPage::ControlText(int id) const
{
    HWND control = Control(id);
    std::string text(static_cast<std::size_t>(GetWindowTextLengthA(control)) + 1, '\0');
    const int length = GetWindowTextA(control, &text[0], static_cast<int>(text.size()));
    text.resize(static_cast<std::size_t>(length > 0 ? length : 0));
    return text;
}

std::shared_ptr<SecretText> DeskPage::TakePassphrase(int id)
{
    auto passphrase = std::make_shared<SecretText>();
    HWND edit = Control(id);
    const int length = GetWindowTextLengthA(edit);
    std::vector<char> typed(static_cast<std::size_t>(length) + 1, '\0');
    GetWindowTextA(edit, typed.data(), length + 1);
    for (int at = 0; at < length; ++at)
        passphrase->Append(typed[static_cast<std::size_t>(at)]);
    WipeBytes(typed.data(), typed.size());
    toolkit::ClearSecretEdit(edit);
    return passphrase;
}

void DeskPage::ShowWorking(int barId)
{
    HWND bar = Control(barId);
    SetWindowLongPtrA(bar, GWL_STYLE, GetWindowLongPtrA(bar, GWL_STYLE) | PBS_MARQUEE);
    SendMessageA(bar, PBM_SETMARQUEE, TRUE, 30);
}

void DeskPage::ShowDone(int barId, bool succeeded)
{
    HWND bar = Control(barId);
    SendMessageA(bar, PBM_SETMARQUEE, FALSE, 0);
    SetWindowLongPtrA(bar, GWL_STYLE, GetWindowLongPtrA(bar, GWL_STYLE) & ~PBS_MARQUEE);
    SendMessageA(bar, PBM_SETPOS, succeeded ? 100 : 0, 0);
}

void DeskPage::Disable(int id)
{
    HWND control = Control(id);
    if (GetFocus() == control)
        SendMessageA(GetAncestor(window, GA_ROOT), WM_NEXTDLGCTL, 0, FALSE);
    EnableWindow(control, FALSE);
}

void DeskPage::BrowseForFolder(int editId, const char* title)
{
    char path[MAX_PATH] = {};
    BROWSEINFOA browse{};
    browse.hwndOwner = GetAncestor(window, GA_ROOT);
    browse.lpszTitle = title;
    browse.ulFlags = BIF_RETURNONLYFSDIRS | BIF_NEWDIALOGSTYLE;
    if (PIDLIST_ABSOLUTE chosen = SHBrowseForFolderA(&browse)) {
        if (SHGetPathFromIDListA(chosen, path))
            SetWindowTextA(Control(editId), path);
        CoTaskMemFree(chosen);
    }
}

std::string DeskPage::JoinedLines(const std::vector<std::string>& lines)
{
    std::string text;
    for (const std::string& line : lines)
        text += line + "\r\n";
    return text;
}

#include "desk/desk_wnd.h"

#include <commctrl.h>

#include "desk/calendar_page.h"
#include "desk/copies_page.h"
#include "desk/desk_ids.h"
#include "desk/find_page.h"
#include "desk/move_page.h"
#include "desk/on_this_day_page.h"
#include "desk/sealing_page.h"
#include "desk/statistics_page.h"
#include "desk/store_access.h"
#include "store/diary_store.h"
#include "res/resource.h"
#include "toolkit/accessible_names.h"

CDeskWnd::CDeskWnd() = default;
CDeskWnd::~CDeskWnd()
{
    pages.clear();  // their work on the store ends first
    // Done with the diary: its files are let go of, so that its folder can be
    // moved or removed while the process goes on (a test opens many windows).
    const std::lock_guard<std::mutex> storeHeld(StoreInUse());
    theDiary.CloseFiles();
}

bool CDeskWnd::CreateDesk()
{
    return Create(nullptr, "Tarnwell Desk", WS_OVERLAPPEDWINDOW, CFrameWnd::rectDefault, nullptr,
                  nullptr, WS_EX_CONTROLPARENT) != FALSE;
}

BOOL CDeskWnd::OnCreateClient()
{
    tabs = CreateWindowExA(0, WC_TABCONTROLA, "",
                           WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_CLIPSIBLINGS, 0, 0, 10, 10,
                           m_hWnd, reinterpret_cast<HMENU>(static_cast<INT_PTR>(IDC_DESK_TABS)),
                           GetModuleHandleA(nullptr), nullptr);
    if (!tabs)
        return FALSE;
    ::SendMessageA(tabs, WM_SETFONT, reinterpret_cast<WPARAM>(GetStockObject(DEFAULT_GUI_FONT)),
                   FALSE);
    pages.push_back(std::make_unique<FindPage>());
    pages.push_back(std::make_unique<OnThisDayPage>());
    pages.push_back(std::make_unique<CalendarPage>());
    pages.push_back(std::make_unique<StatisticsPage>());
    pages.push_back(std::make_unique<CopiesPage>());
    pages.push_back(std::make_unique<MovePage>());
    pages.push_back(std::make_unique<SealingPage>());
    for (std::size_t index = 0; index < pages.size(); ++index) {
        if (!pages[index]->Create(m_hWnd))
            return FALSE;
        TCITEMA item{};
        item.mask = TCIF_TEXT;
        item.pszText = const_cast<char*>(pages[index]->Title());
        ::SendMessageA(tabs, TCM_INSERTITEMA, index, reinterpret_cast<LPARAM>(&item));
        toolkit::MakeDialogReadable(pages[index]->window);
    }
    toolkit::SetAccessibleName(tabs, "Pages");
    ShowPage(0);
    return TRUE;
}

std::size_t CDeskWnd::IndexOf(const std::string& title) const
{
    std::size_t index = 0;
    while (index < pages.size() && title != pages[index]->Title())
        ++index;
    return index;
}

void CDeskWnd::ShowPage(std::size_t index)
{
    if (index >= pages.size())
        return;
    shown = index;
    ::SendMessageA(tabs, TCM_SETCURSEL, index, 0);
    for (std::size_t page = 0; page < pages.size(); ++page)
        ::ShowWindow(pages[page]->window, page == index ? SW_SHOW : SW_HIDE);
    LayOutPages();
    Shown().Refresh();
    Shown().Focus();
}

void CDeskWnd::LayOutPages()
{
    RECT area;
    GetWindowRect(tabs, &area);
    MapWindowPoints(HWND_DESKTOP, m_hWnd, reinterpret_cast<POINT*>(&area), 2);
    ::SendMessageA(tabs, TCM_ADJUSTRECT, FALSE, reinterpret_cast<LPARAM>(&area));
    for (const auto& page : pages)
        SetWindowPos(page->window, HWND_TOP, area.left, area.top, area.right - area.left,
                     area.bottom - area.top, SWP_NOACTIVATE);
}

LRESULT CDeskWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_SIZE: {
        const LRESULT result = CFrameWnd::WindowProc(message, wParam, lParam);
        if (tabs)
            LayOutPages();
        return result;
    }
    case WM_NOTIFY: {
        const NMHDR& notice = *reinterpret_cast<const NMHDR*>(lParam);
        if (notice.hwndFrom == tabs && notice.code == TCN_SELCHANGE) {
            ShowPage(static_cast<std::size_t>(::SendMessageA(tabs, TCM_GETCURSEL, 0, 0)));
            return 0;
        }
        break;
    }
    case WM_COMMAND:
        // Enter in a page's list comes as the dialog manager's IDOK.
        if (!pages.empty() && (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL)) {
            Shown().OnCommand(LOWORD(wParam), 0);
            return 0;
        }
        break;
    case WM_NEXTDLGCTL:
        // A label's access key: the dialog manager moves the focus onto the
        // label and then on to its control, asking the window as a dialog's
        // own procedure would be asked.
        if (LOWORD(lParam))
            ::SetFocus(reinterpret_cast<HWND>(wParam));
        else
            ::SetFocus(GetNextDlgTabItem(m_hWnd, ::GetFocus(), wParam != 0));
        return 0;
    case WM_ACTIVATE:
        // Entries saved while the window was in the background show on its return.
        if (LOWORD(wParam) != WA_INACTIVE && !pages.empty())
            Shown().Refresh();
        break;
    default:
        break;
    }
    return CFrameWnd::WindowProc(message, wParam, lParam);
}

BOOL CDeskWnd::PreTranslateMessage(MSG* msg)
{
    if (msg->message == WM_KEYDOWN && (msg->hwnd == m_hWnd || IsChild(m_hWnd, msg->hwnd))) {
        const bool control = GetKeyState(VK_CONTROL) < 0;
        if (msg->wParam == VK_F1) {
            WinHelp(HELP_CONTEXT_DESK);
            return TRUE;
        }
        if (msg->wParam == VK_F5) {
            Shown().Refresh();
            return TRUE;
        }
        if (control && msg->wParam == VK_TAB) {  // Ctrl+Tab, Ctrl+Shift+Tab: the next page
            const bool back = GetKeyState(VK_SHIFT) < 0;
            ShowPage((shown + (back ? pages.size() - 1 : 1)) % pages.size());
            return TRUE;
        }
    }
    // Tab, Shift+Tab and the access keys, as in a dialog.
    if (msg->hwnd == m_hWnd || IsChild(m_hWnd, msg->hwnd))
        return IsDialogMessageA(m_hWnd, msg);
    return CFrameWnd::PreTranslateMessage(msg);
}

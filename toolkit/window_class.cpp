/*
 * Registration looks for an existing class first, so the icon fallback chain runs only when a new
 * class must be filled in.
 */
#include "toolkit/window_class.h"

#include "toolkit/application.h"

HICON LoadApplicationIcon(HINSTANCE module, WORD numberedIconId)
{
    if (HICON named = LoadIconA(module, "APPICON"))
        return named;
    if (numberedIconId != 0) {
        if (HICON numbered = LoadIconA(module, MAKEINTRESOURCEA(numberedIconId)))
            return numbered;
    }
    return LoadIconA(nullptr, reinterpret_cast<LPCSTR>(IDI_APPLICATION));
}

bool RegisterToolkitClass(const char* name, WNDPROC procedure, UINT style, int background)
{
    HINSTANCE instance = GetModuleHandleA(nullptr);
    WNDCLASSEXA existing{};
    existing.cbSize = sizeof existing;
    // A repeat call succeeds here and keeps the first registration's procedure, style and
    // background; registering the name again would fail.
    if (GetClassInfoExA(instance, name, &existing))
        return true;

    WNDCLASSEXA windowClass{};
    windowClass.cbSize = sizeof windowClass;
    windowClass.style = style;
    windowClass.lpfnWndProc = procedure;
    windowClass.hInstance = instance;
    const CWinApp* app = AfxGetApp();
    // Without an application object the id is 0, which skips the numbered lookup.
    windowClass.hIcon = LoadApplicationIcon(instance, app ? app->m_numberedIconId : 0);
    windowClass.hCursor = LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_ARROW));
    // The system expects colour index plus one, keeping index 0 distinct from a null brush:
    // COLOR_WINDOW, 5, is stored as 6.
    windowClass.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(background + 1));
    windowClass.lpszClassName = name;
    return RegisterClassExA(&windowClass) != 0;
}

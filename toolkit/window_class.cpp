#include "toolkit/window_class.h"

HICON LoadApplicationIcon(HINSTANCE module)
{
    if (HICON named = LoadIconA(module, "APPICON"))
        return named;
    if (HICON numbered =
            LoadIconA(module, reinterpret_cast<LPCSTR>(static_cast<ULONG_PTR>(kApplicationIconId))))
        return numbered;
    return LoadIconA(nullptr, reinterpret_cast<LPCSTR>(IDI_APPLICATION));
}

bool RegisterToolkitClass(const char* name, WNDPROC procedure, UINT style, int background)
{
    HINSTANCE instance = GetModuleHandleA(nullptr);
    WNDCLASSEXA existing{};
    existing.cbSize = sizeof existing;
    if (GetClassInfoExA(instance, name, &existing))
        return true;

    WNDCLASSEXA windowClass{};
    windowClass.cbSize = sizeof windowClass;
    windowClass.style = style;
    windowClass.lpfnWndProc = procedure;
    windowClass.hInstance = instance;
    windowClass.hIcon = LoadApplicationIcon(instance);
    windowClass.hCursor = LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_ARROW));
    windowClass.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(background + 1));
    windowClass.lpszClassName = name;
    return RegisterClassExA(&windowClass) != 0;
}

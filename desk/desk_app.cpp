#include "desk/desk_app.h"

#include <shellapi.h>

#include <filesystem>
#include <string>
#include <system_error>

#include "desk/desk_wnd.h"
#include "desk/sealed_opening.h"
#include "toolkit/accessible_names.h"

namespace {

// The folder named on the command line (TWDESK.EXE DIR), or empty.
std::wstring FolderFromCommandLine()
{
    int count = 0;
    LPWSTR* arguments = CommandLineToArgvW(GetCommandLineW(), &count);
    std::wstring folder = arguments && count > 1 ? arguments[1] : L"";
    LocalFree(arguments);
    return folder;
}

}  // namespace

CDeskApp::CDeskApp() : CWinApp("Tarnwell Desk") {}

BOOL CDeskApp::InitInstance()
{
    toolkit::StartAccessibility();
    char program[MAX_PATH] = {};
    const DWORD length = GetModuleFileNameA(nullptr, program, sizeof program);
    helpFile = std::string(program, length);
    helpFile = helpFile.substr(0, helpFile.find_last_of("\\/") + 1) + "TARNWL.HLP";
    m_pszHelpFilePath = helpFile.c_str();
    const std::wstring folder = FolderFromCommandLine();
    if (!folder.empty()) {
        std::error_code error;
        std::filesystem::current_path(std::filesystem::path(folder), error);
        if (error) {
            MessageBoxW(nullptr, (L"The folder " + folder + L" cannot be opened.").c_str(),
                        L"Tarnwell Desk", MB_OK | MB_ICONERROR);
            return FALSE;
        }
    }
    // Nothing of a sealed diary shows before its passphrase is given.
    if (!OpenSealedDiaryOfTheDesk())
        return FALSE;
    auto* desk = new CDeskWnd;
    m_pMainWnd = desk;
    if (!desk->CreateDesk()) {
        m_pMainWnd = nullptr;
        return FALSE;
    }
    // The executable's own icon (APPICON, as Explorer shows it) on the caption too.
    if (HICON icon = LoadIconA(m_hInstance, "APPICON")) {
        desk->SendMessage(WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(icon));
        desk->SendMessage(WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(icon));
    }
    desk->ShowWindow(m_nCmdShow);
    desk->UpdateWindow();
    return TRUE;
}

#include "toolkit/help/help_engine.h"

#include "toolkit/help/help_file.h"
#include "toolkit/help/help_window.h"
#include "toolkit/module_names.h"

namespace {

bool IsFile(const std::string& path)
{
    DWORD attributes = GetFileAttributesA(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

BOOL ReportHelpFailure(HWND owner)
{
    // The failure message has no text of its own among the resources.
    MessageBoxA(owner, "", AfxGetAppName(), MB_OK | MB_ICONEXCLAMATION);
    return FALSE;
}

}  // namespace

std::string ResolveHelpFile(const char* helpFile)
{
    if (!helpFile || !*helpFile)
        return std::string();
    std::string name(helpFile);
    // Shortcuts may start the program in any folder; the help file is installed beside it.
    if (name.find_first_of("\\/:") != std::string::npos || IsFile(name))
        return name;
    std::string beside = ModuleFolder() + name;
    return IsFile(beside) ? beside : name;
}

BOOL ToolkitWinHelp(HWND owner, const char* helpFile, UINT command, ULONG_PTR data)
{
    if (command == HELP_QUIT) {
        CloseHelpWindows();
        return TRUE;
    }
    if (command != HELP_CONTEXT && command != HELP_CONTEXTPOPUP)
        return ReportHelpFailure(owner);
    HelpFile file;
    if (LoadHelpFile(ResolveHelpFile(helpFile).c_str(), file) != HelpFileError::None)
        return ReportHelpFailure(owner);
    const HelpTopic* topic = file.Find(data);
    if (!topic)
        return ReportHelpFailure(owner);
    HWND shown =
        command == HELP_CONTEXT ? ShowHelpWindow(owner, *topic) : ShowHelpPopup(owner, *topic);
    return shown ? TRUE : ReportHelpFailure(owner);
}

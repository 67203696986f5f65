#include "toolkit/help_engine.h"

#include "toolkit/application.h"
#include "toolkit/help_file.h"
#include "toolkit/help_window.h"

namespace {

BOOL ReportHelpFailure(HWND owner) {
  // The failure message has no text of its own among the resources.
  MessageBoxA(owner, "", AfxGetAppName(), MB_OK | MB_ICONEXCLAMATION);
  return FALSE;
}

}  // namespace

BOOL ToolkitWinHelp(HWND owner, const char* helpFile, UINT command, ULONG_PTR data) {
  if (command == HELP_QUIT) {
    CloseHelpWindows();
    return TRUE;
  }
  if (command != HELP_CONTEXT && command != HELP_CONTEXTPOPUP) return ReportHelpFailure(owner);
  HelpFile file;
  if (LoadHelpFile(helpFile, file) != HelpFileError::None) return ReportHelpFailure(owner);
  const HelpTopic* topic = file.Find(data);
  if (!topic) return ReportHelpFailure(owner);
  HWND shown = command == HELP_CONTEXT ? ShowHelpWindow(*topic) : ShowHelpPopup(owner, *topic);
  return shown ? TRUE : ReportHelpFailure(owner);
}

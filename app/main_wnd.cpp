#include "app/main_wnd.h"

#include "dialogs/dialogs.h"
#include "res/resource.h"
#include "settings/security_dialog.h"
#include "settings/settings_file.h"
#include "store/diary_store.h"

namespace {

constexpr const char* kMainTitle = "Tarnwell *** v0.03 WIDE-BETA ***";
constexpr const char* kNoEntries = "There are no entries in your diary.";

const UINT kIndicators[] = {ID_SEPARATOR, ID_INDICATOR_NUM, ID_INDICATOR_CAPS, ID_INDICATOR_OVR};

void RunDialog(const char* templateName, DLGPROC procedure)
{
    DialogBoxParamA(AfxGetInstanceHandle(), templateName, nullptr, procedure, 0);
}

// The frame while its window lives, nullptr after. After a modal loop the handlers
// reach the frame only this way, never through the object that ran the loop.
CMainWnd* LiveFrame()
{
    CWinApp* app = AfxGetApp();
    return app ? static_cast<CMainWnd*>(app->m_pMainWnd) : nullptr;
}

}  // namespace

BEGIN_MESSAGE_MAP(CMainWnd, CMDIFrameWnd)
    ON_COMMAND(IDM_ADD_ENTRY, &CMainWnd::OnAddEntry)
    ON_COMMAND(IDM_READ_ENTRIES, &CMainWnd::OnReadEntries)
    ON_COMMAND(IDM_VIEW_GRAPH, &CMainWnd::OnViewGraph)
    ON_COMMAND(IDM_OPTIONS, &CMainWnd::OnOptions)
    ON_COMMAND(IDM_EXIT, &CMainWnd::OnExit)
    ON_COMMAND(IDM_ABOUT, &CMainWnd::OnAbout)
    ON_COMMAND(IDM_HELP_CONTENTS, &CMainWnd::OnHelpContents)
    ON_COMMAND(IDM_EXPORT_TO_TEXT, &CMainWnd::OnExportToText)
    ON_WM_TIMER()
    ON_WM_ACTIVATEAPP()
END_MESSAGE_MAP()

CMainWnd::CMainWnd()
{
    Create(nullptr, kMainTitle, WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, rectDefault, nullptr,
           "MAIN_MENU");
    LoadAccelTable(MAKEINTRESOURCEA(IDR_ACCELERATORS));
    auto* statusBar = new CStatusBar;
    statusBar->Create(this, WS_CHILD | WS_VISIBLE | CBRS_BOTTOM, AFX_IDW_STATUS_BAR);
    statusBar->SetIndicators(kIndicators, sizeof kIndicators / sizeof kIndicators[0]);
    SetMessageText("F2 - Enter, F3 - Read, F4 - Graph");
    graphOpen = 0;
    WatchForReplacedFiles();
}

CMainWnd::~CMainWnd() = default;

bool CMainWnd::PassGate()
{
    if (accessGranted != 1)
        CheckAccess();
    return accessDenied != 1 && accessGranted == 1;
}

void CMainWnd::MarkGraphAndRepaint()
{
    graphDirty = 1;
    CMainWnd* frame = LiveFrame();
    if (!frame)
        return;
    frame->InvalidateRect(nullptr, TRUE);
    frame->UpdateWindow();
    // The frame clips its children, so the graph would otherwise repaint only where a
    // dialog covered it, showing the new figures there beside the old ones.
    if (graphOpen == 1)
        RedrawWindow(frame->m_hWndMDIClient, nullptr, nullptr,
                     RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
}

bool CMainWnd::RefuseEmptyDiary()
{
    if (theDiary.First() != 1)
        return false;
    MessageBox(kNoEntries, nullptr, MB_OK | MB_ICONWARNING);
    return true;
}

void CMainWnd::CheckAccess()
{
    theDiary.LoadSettings();
    const bool pairStored = theSettings.userName[0] != '\0' && theSettings.password[0] != '\0';
    if ((pairStored && accessGranted != 1) || accessDenied == 1) {
        RunDialog("SECURITY_DIALOG", SecurityDlgProc);
        if (accessDenied == 1) {
            accessGranted = 0;
            if (CMainWnd* frame = LiveFrame())
                frame->MessageBox("You failed the security check!", nullptr, MB_OK);
        } else {
            accessGranted = 1;
        }
    } else {
        accessGranted = 1;
        accessDenied = 0;
    }
}

void CMainWnd::OnAddEntry()
{
    if (PassGate())
        RunDialog("MAIN_DIALOG", AddEntryDlgProc);
    MarkGraphAndRepaint();
}

void CMainWnd::OnReadEntries()
{
    if (RefuseEmptyDiary())
        return;
    if (PassGate())
        RunDialog("MAIN_VIEW", ReadEntriesDlgProc);
    MarkGraphAndRepaint();
}

void CMainWnd::OnOptions()
{
    if (PassGate())
        RunDialog("CONFIG_DIALOG", OptionsDlgProc);
    MarkGraphAndRepaint();
}

void CMainWnd::OnAbout()
{
    RunDialog("ABOUT_BOX", AboutDlgProc);
    MarkGraphAndRepaint();
}

void CMainWnd::OnHelpContents()
{
    WinHelp(HELP_CONTEXT_CONTENTS, HELP_CONTEXT);
    MarkGraphAndRepaint();
}

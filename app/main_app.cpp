#include "app/main_app.h"

#include "app/conflict_offer.h"
#include "app/main_wnd.h"
#include "app/sealed_start.h"
#include "res/resource.h"
#include "settings/settings_file.h"
#include "store/diary_store.h"
#include "toolkit/accessible_names.h"

HICON appIcon;

// The toolkit's windows show the program's numbered icon where a module lacks "APPICON".
CMainApp::CMainApp() { m_numberedIconId = IDI_TARNWELL; }

CMainApp::~CMainApp() = default;

BOOL CMainApp::InitInstance()
{
    toolkit::StartAccessibility();
    // A sealed diary shows nothing of itself, not even the graph, before its passphrase.
    if (!OpenSealedDiaryAtStart())
        return FALSE;
    // Before the settings: a merge may bring the newer TARNWL.CFG. A sealed
    // diary's copies are merged with the key its passphrase opened.
    if (theDiary.Sealing() == SealedDiary::State::Plain ||
        theDiary.Sealing() == SealedDiary::State::Open)
        OfferToMergeConflictCopies();
    theDiary.LoadSettings();
    m_pMainWnd = new CMainWnd;
    if (theSettings.startMinimized == 1)
        m_nCmdShow = SW_SHOWMINIMIZED;
    m_pMainWnd->ShowWindow(m_nCmdShow);
    m_pMainWnd->UpdateWindow();
    appIcon = LoadIconA(m_hInstance, MAKEINTRESOURCEA(IDI_TARNWELL));
    m_pMainWnd->SendMessage(WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(appIcon));
    return TRUE;
}

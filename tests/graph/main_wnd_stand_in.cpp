// The application object of graph_tests and a stand-in for the program's main
// frame: the same kind of MDI frame with the program's menu and accelerators, and
// only the View Graph command in its table, so the real OnViewGraph runs in it
// without the dialogs behind the frame's other commands.
#include "app/main_app.h"
#include "app/main_wnd.h"
#include "res/resource.h"
#include "store/diary_store.h"

HICON appIcon;

namespace {
CWinApp graphTestApp;
}

BEGIN_MESSAGE_MAP(CMainWnd, CMDIFrameWnd)
    ON_COMMAND(IDM_VIEW_GRAPH, &CMainWnd::OnViewGraph)
END_MESSAGE_MAP()

CMainWnd::CMainWnd()
{
    Create(nullptr, "Graph Test Frame", WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, rectDefault, nullptr,
           "MAIN_MENU");
    LoadAccelTable(MAKEINTRESOURCEA(IDR_ACCELERATORS));
    graphOpen = 0;
}

CMainWnd::~CMainWnd() = default;

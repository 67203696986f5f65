// View Graph (F4): opens the mood graph window, at most one at a time.
#include "app/main_app.h"
#include "app/main_wnd.h"
#include "graph/graph_wnd.h"
#include "store/diary_store.h"

namespace {
constexpr DWORD kGraphStyle = WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_OVERLAPPEDWINDOW;
static_assert(kGraphStyle == 0x54CF0000,
              "a visible, sizeable MDI child that keeps off its siblings");
}  // namespace

void CMainWnd::OnViewGraph()
{
    // The graph that is already open stays as it is, minimized or covered.
    if (graphOpen == 1)
        return;
    auto* graph = new CGraphWnd;
    if (!graph->CreateChild("Mood Graph", kGraphStyle)) {
        // Any window made on the way is gone and left the object to us: drop it once,
        // so a later View Graph can try again.
        delete graph;
        graphOpen = 0;
        return;
    }
    graph->ShowWindow(SW_SHOWMAXIMIZED);
    graph->SendMessage(WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(appIcon));
    graph->PaintGraph();
}

#include "graph/graph_wnd.h"

#include "graph/graph_drawing.h"
#include "store/diary_store.h"

BEGIN_MESSAGE_MAP(CGraphWnd, CMDIChildWnd)
    ON_WM_SIZE()
    ON_WM_PAINT()
    ON_WM_DESTROY()
END_MESSAGE_MAP()

CGraphWnd::CGraphWnd() : barCount(0), barMoods{}, clientWidth(0), clientHeight(0) { graphOpen = 1; }

CGraphWnd::~CGraphWnd() = default;

bool CGraphWnd::CreateChild(const char* title, DWORD style)
{
    creating = true;
    const BOOL created = Create(nullptr, title, style, CFrameWnd::rectDefault, nullptr);
    creating = false;
    return created && m_hWnd != nullptr;
}

void CGraphWnd::PostNcDestroy()
{
    // A window refused while being created leaves its object to CreateChild's caller.
    if (!creating)
        CMDIChildWnd::PostNcDestroy();
}

void CGraphWnd::OnSize(UINT type, int cx, int cy)
{
    clientWidth = cx;
    clientHeight = cy;
    CMDIChildWnd::OnSize(type, cx, cy);
    // A new size means new bar positions: recompute, and show them before returning.
    graphDirty = 1;
    InvalidateRect(nullptr, TRUE);
    UpdateWindow();
}

void CGraphWnd::OnPaint() { PaintGraph(); }

void CGraphWnd::OnDestroy()
{
    graphOpen = 0;
    graphDirty = 1;
    CMDIChildWnd::OnDestroy();
}

void CGraphWnd::PaintGraph()
{
    CPaintDC dc(this);
    DrawGraph(dc, clientWidth, clientHeight, barCount, barMoods);
}

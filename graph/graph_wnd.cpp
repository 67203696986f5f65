#include "graph/graph_wnd.h"

#include "graph/graph_drawing.h"
#include "store/diary_store.h"
#include "store/entry_lines.h"
#include "store/mood.h"
#include "toolkit/accessible_names.h"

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
    if (!created || m_hWnd == nullptr)
        return false;
    toolkit::SetAccessibleList(m_hWnd, title, [this] { return BarNames(); });
    return true;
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

std::vector<std::string> CGraphWnd::BarNames() const
{
    std::vector<std::string> names;
    for (std::int32_t bar = 1; bar <= barCount; ++bar) {
        char date[32];
        WriteDateLine(date, sizeof date, barDates[bar]);
        const MoodFace* face = FindMoodFace(barMoods[bar]);
        names.push_back(std::string(date) + ": " + (face ? face->word : "no mood"));
    }
    return names;
}

void CGraphWnd::PaintGraph()
{
    CPaintDC dc(this);
    DrawGraph(dc, clientWidth, clientHeight, barCount, barMoods);
}

// Drawing wrappers: pens, brushes and DCs drawn into memory and onto a window.
#include <gtest/gtest.h>

#include "test_frame.h"
#include "tests/gui_support/gui_support.h"

namespace {

const COLORREF kWhite = RGB(255, 255, 255);
const COLORREF kBlack = RGB(0, 0, 0);
const COLORREF kYellow = RGB(255, 255, 0);
const COLORREF kGreen = RGB(0, 255, 0);

TEST(Drawing, PenAndBrushDrawRectanglesAndLinesIntoAMemoryDC)
{
    gui_test::MemoryCanvas canvas(64, 64);
    CDC dc(canvas.dc());
    CPen outline(PS_SOLID, 1, kBlack);
    CPen thick(PS_SOLID, 2, kGreen);
    CBrush fill(kYellow);
    EXPECT_EQ(GetStockObject(BLACK_PEN), dc.SelectObject(&outline));
    HGDIOBJ originalBrush = dc.SelectObject(&fill);
    EXPECT_EQ(GetStockObject(WHITE_BRUSH), originalBrush);
    EXPECT_EQ(OPAQUE, dc.SetBkMode(TRANSPARENT));
    dc.SetMapMode(MM_TEXT);

    // The same box whichever y is the larger.
    dc.Rectangle(10, 20, 20, 10);
    struct Probe {
        int x, y;
        COLORREF colour;
    };
    const Probe box[] = {{10, 10, kBlack},  {19, 19, kBlack}, {15, 10, kBlack}, {15, 15, kYellow},
                         {11, 11, kYellow}, {20, 15, kWhite}, {15, 20, kWhite}, {9, 9, kWhite}};
    for (const Probe& p : box)
        EXPECT_EQ(p.colour, canvas.Pixel(p.x, p.y)) << p.x << "," << p.y;

    // LineTo leaves out its end point and moves the current position there.
    EXPECT_EQ(outline.m_hObject, dc.SelectObject(&thick));
    dc.MoveTo(30, 40);
    dc.LineTo(50, 40);
    POINT at = dc.MoveTo(0, 0);
    EXPECT_EQ(50, at.x);
    EXPECT_EQ(40, at.y);
    EXPECT_EQ(kGreen, canvas.Pixel(30, 40));
    EXPECT_EQ(kGreen, canvas.Pixel(49, 40));
    EXPECT_EQ(kWhite, canvas.Pixel(51, 40));
    EXPECT_EQ(2, canvas.CountColour(kGreen, 40, 37, 41, 44)) << "two pixels thick";

    dc.TextOut(2, 48, "Hi");
    EXPECT_GT(canvas.CountColour(kBlack, 2, 48, 20, 64), 5)
        << "text in the default font and colour";
    dc.TextOut(30, 48, "Hidden", 0);
    EXPECT_EQ(0, canvas.CountColour(kBlack, 30, 48, 64, 64));

    dc.SelectObject(GetStockObject(BLACK_PEN));
    dc.SelectObject(originalBrush);
}

TEST(Drawing, EachWrapperDeletesItsObjectExactlyOnce)
{
    HGDIOBJ pen, brush, attached;
    {
        CPen solid(PS_SOLID, 1, kBlack);
        CBrush yellow(kYellow);
        CPen fromAttach;
        EXPECT_TRUE(fromAttach.Attach(CreatePen(PS_SOLID, 2, kBlack)));
        EXPECT_FALSE(fromAttach.Attach(CreatePen(PS_SOLID, 3, kBlack))) << "holds one object";
        pen = solid.m_hObject;
        brush = yellow.m_hObject;
        attached = fromAttach.m_hObject;
        EXPECT_EQ(static_cast<DWORD>(OBJ_PEN), GetObjectType(pen));
        EXPECT_EQ(static_cast<DWORD>(OBJ_BRUSH), GetObjectType(brush));
    }
    EXPECT_EQ(0u, GetObjectType(pen));
    EXPECT_EQ(0u, GetObjectType(brush));
    EXPECT_EQ(0u, GetObjectType(attached));

    // A handle value reused after an explicit delete belongs to someone else now.
    HBRUSH someoneElses = nullptr;
    {
        CBrush early(kGreen);
        EXPECT_TRUE(early.DeleteObject());
        EXPECT_EQ(nullptr, early.m_hObject);
        someoneElses = CreateSolidBrush(kGreen);
    }
    EXPECT_EQ(static_cast<DWORD>(OBJ_BRUSH), GetObjectType(someoneElses));
    DeleteObject(someoneElses);

    HGDIOBJ kept;
    {
        CPen detached(PS_SOLID, 1, kBlack);
        kept = detached.Detach();
    }
    EXPECT_EQ(static_cast<DWORD>(OBJ_PEN), GetObjectType(kept));
    DeleteObject(kept);
}

// A top-level toolkit window that paints its client with CPaintDC in one colour.
class PaintedFrame : public CFrameWnd {
public:
    PaintedFrame() { Create(nullptr, "Paint", WS_POPUP | WS_VISIBLE, RECT{100, 100, 300, 260}); }
    void OnPaint()
    {
        CPaintDC dc(this);
        ++paints;
        CBrush brush(colour);
        CPen pen(PS_SOLID, 1, colour);
        HGDIOBJ oldBrush = dc.SelectObject(&brush);
        HGDIOBJ oldPen = dc.SelectObject(&pen);
        dc.Rectangle(0, 0, 200, 160);
        dc.SelectObject(oldPen);
        dc.SelectObject(oldBrush);
    }
    COLORREF colour = RGB(255, 0, 0);
    int paints = 0;
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(PaintedFrame, CFrameWnd)
    ON_WM_PAINT()
END_MESSAGE_MAP()

TEST(Drawing, PaintDCPaintsOnlyTheInvalidPartAndValidatesIt)
{
    auto* window = new PaintedFrame;
    HWND hwnd = window->m_hWnd;
    SetWindowPos(hwnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_SHOWWINDOW);
    window->UpdateWindow();
    gui_test::PumpMessages(100);
    gui_test::PixelGrid before = gui_test::ReadClientPixels(hwnd);
    ASSERT_EQ(200, before.width);
    EXPECT_EQ(RGB(255, 0, 0), before.At(0, 0));
    EXPECT_EQ(RGB(255, 0, 0), before.At(199, 159));
    EXPECT_FALSE(GetUpdateRect(hwnd, nullptr, FALSE)) << "EndPaint validated the window";

    window->colour = RGB(0, 0, 255);
    RECT part{50, 40, 80, 60};
    window->InvalidateRect(&part, TRUE);
    window->UpdateWindow();
    gui_test::PixelGrid after = gui_test::ReadClientPixels(hwnd);
    EXPECT_EQ(RGB(0, 0, 255), after.At(50, 40));
    EXPECT_EQ(RGB(0, 0, 255), after.At(79, 59));
    EXPECT_EQ(RGB(255, 0, 0), after.At(80, 59)) << "outside the invalid part nothing changed";
    EXPECT_EQ(RGB(255, 0, 0), after.At(10, 10));
    window->DestroyWindow();
}

}  // namespace

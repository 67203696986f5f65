// The mood graph window opened by View Graph in a real MDI frame, read back from the screen.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "app/main_app.h"
#include "app/main_wnd.h"
#include "graph/graph_drawing.h"
#include "graph/mood_statistics.h"
#include "res/resource.h"
#include "settings/settings_file.h"
#include "store/diary_store.h"
#include "tests/graph/expected_picture.h"
#include "tests/gui_support/gui_support.h"
#include "tests/support/diary_fixture.h"

using gui_test::MemoryCanvas;
using gui_test::PixelGrid;
using gui_test::ReadClientPixels;
using namespace graph_test;

namespace {

constexpr COLORREF kForeignColour = RGB(255, 0, 255);

// Paints over part of a window, as a window covering that part would have left
// it, and leaves nothing invalid. Inside a paint of our own: under Wine, drawing
// through GetDC outside a paint did not reach the screen.
void LeaveForeignPixels(HWND window, const RECT& part)
{
    InvalidateRect(window, &part, FALSE);
    PAINTSTRUCT paint{};
    HDC dc = BeginPaint(window, &paint);
    HBRUSH brush = CreateSolidBrush(kForeignColour);
    FillRect(dc, &part, brush);
    DeleteObject(brush);
    EndPaint(window, &paint);
}

// Pixels that differ between two reads of the same window; -1 when their sizes differ.
int CountDifferentPixels(const PixelGrid& one, const PixelGrid& other)
{
    if (one.width != other.width || one.height != other.height)
        return -1;
    int differing = 0;
    for (std::size_t i = 0; i < one.pixels.size(); ++i)
        differing += one.pixels[i] != other.pixels[i] ? 1 : 0;
    return differing;
}

class GraphWindowTest : public testing_support::DiaryTest {
protected:
    void SetUp() override
    {
        DiaryTest::SetUp();
        std::strcpy(theSettings.userName, "Ann");
        appIcon = LoadIconA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(IDI_TARNWELL));
        frame = new CMainWnd;
        AfxGetApp()->m_pMainWnd = frame;
        frame->ShowWindow(SW_SHOWNORMAL);
        frame->UpdateWindow();
    }

    void TearDown() override
    {
        if (AfxGetApp()->m_pMainWnd)
            AfxGetApp()->m_pMainWnd->DestroyWindow();
        else if (IsWindow(frameWindow()))
            frame->DestroyWindow();
        MSG quit;
        while (PeekMessageA(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) {
        }
        DiaryTest::TearDown();
    }

    HWND frameWindow() const { return frame ? frame->m_hWnd : nullptr; }

    void AddMoods(const std::vector<Mood>& moods)
    {
        for (std::size_t i = 0; i < moods.size(); ++i)
            ASSERT_EQ(AddEntry("entry " + std::to_string(i + 1), moods[i]), 0);
    }

    // The frame's command 405, as its menu item and F4 send it.
    void ViewGraph() { SendMessageA(frame->m_hWnd, WM_COMMAND, IDM_VIEW_GRAPH, 0); }

    std::vector<HWND> GraphWindows() const
    {
        std::vector<HWND> children;
        for (HWND child = GetWindow(frame->GetMDIClient(), GW_CHILD); child;
             child = GetWindow(child, GW_HWNDNEXT))
            children.push_back(child);
        return children;
    }

    HWND OnlyGraph() const
    {
        const std::vector<HWND> children = GraphWindows();
        return children.size() == 1 ? children[0] : nullptr;
    }

    // Plumbing only: the window against what DrawGraph itself draws off screen for the
    // window's client size from statistics recomputed now. It shows that the paint
    // reaches DrawGraph with the right size and slots; whether DrawGraph's picture is
    // right is checked against plain coordinates in graph_picture_test.
    static std::string DifferencesFromDrawGraph(HWND graph, const PixelGrid& onScreen)
    {
        RECT client{};
        GetClientRect(graph, &client);
        MemoryCanvas canvas(client.right, client.bottom, WindowColour());
        CDC dc(canvas.dc());
        std::int32_t bars = 0;
        std::int32_t moods[kMaxBars + 1] = {};
        graphDirty = 1;
        DrawGraph(dc, client.right, client.bottom, bars, moods);
        return Differences(onScreen, canvas);
    }

    CMainWnd* frame = nullptr;
};

TEST_F(GraphWindowTest, ViewGraphOpensOneMaximizedGraphThatShowsTheDiary)
{
    AddMoods({2, 0, -1});
    ASSERT_EQ(0, theDiary.First());
    ASSERT_EQ(0, theDiary.Next());  // the cursor elsewhere than on the first entry
    EXPECT_EQ(0, graphOpen);

    ViewGraph();
    HWND graph = OnlyGraph();
    ASSERT_NE(nullptr, graph);
    EXPECT_EQ(1, graphOpen);
    EXPECT_EQ(0, graphDirty) << "the paint after maximizing recomputed";
    EXPECT_EQ(3, entryCount);
    char title[64] = {};
    GetWindowTextA(graph, title, sizeof title);
    EXPECT_STREQ("Mood Graph", title);
    EXPECT_TRUE(IsZoomed(graph));
    EXPECT_EQ(0x54CF0000u, static_cast<DWORD>(GetWindowLongA(graph, GWL_STYLE)) & 0x54CF0000u);
    EXPECT_EQ(reinterpret_cast<LRESULT>(appIcon), SendMessageA(graph, WM_GETICON, ICON_SMALL, 0));
    EXPECT_EQ(graph,
              reinterpret_cast<HWND>(SendMessageA(frame->GetMDIClient(), WM_MDIGETACTIVE, 0, 0)));
    EXPECT_STREQ("entry 1", entryText) << "the paints leave the cursor on the first entry";
    EXPECT_EQ(+theDiary.currentHeader.mood, 2);

    RECT area{};
    GetClientRect(frame->GetMDIClient(), &area);
    RECT client{};
    GetClientRect(graph, &client);
    EXPECT_EQ(area.right, client.right);
    EXPECT_EQ(area.bottom, client.bottom);
    const PixelGrid onScreen = ReadClientPixels(graph);
    EXPECT_EQ(kGreen, onScreen.At(client.right / 32 + 5, client.bottom / 2 - 5))
        << "bar 1, mood +2";
    EXPECT_EQ("", DifferencesFromDrawGraph(graph, onScreen))
        << "plumbing: the paint reaches DrawGraph";
}

TEST_F(GraphWindowTest, FurtherViewGraphsDoNothingAlsoWhenMinimized)
{
    AddMoods({1});
    ViewGraph();
    HWND graph = OnlyGraph();
    ASSERT_NE(nullptr, graph);

    ViewGraph();
    EXPECT_EQ(std::vector<HWND>{graph}, GraphWindows());
    EXPECT_TRUE(IsZoomed(graph));

    ShowWindow(graph, SW_MINIMIZE);
    ASSERT_TRUE(IsIconic(graph));
    graphDirty = 0;
    ViewGraph();
    EXPECT_EQ(std::vector<HWND>{graph}, GraphWindows());
    EXPECT_TRUE(IsIconic(graph)) << "not restored";
    EXPECT_EQ(1, graphOpen);
    EXPECT_EQ(0, graphDirty) << "View Graph leaves the flag alone";
}

TEST_F(GraphWindowTest, ClosingAndReopeningShowsTheSamePictureComputedAfresh)
{
    AddMoods({-2, 1, 2, 0});
    ViewGraph();
    HWND graph = OnlyGraph();
    ASSERT_NE(nullptr, graph);
    const PixelGrid before = ReadClientPixels(graph);

    SendMessageA(graph, WM_CLOSE, 0, 0);
    EXPECT_FALSE(IsWindow(graph));
    EXPECT_TRUE(GraphWindows().empty());
    EXPECT_EQ(0, graphOpen);
    EXPECT_EQ(1, graphDirty);
    entryCount = 99;  // stale values the next window must not show

    ViewGraph();
    graph = OnlyGraph();
    ASSERT_NE(nullptr, graph);
    EXPECT_EQ(4, entryCount);
    const PixelGrid after = ReadClientPixels(graph);
    ASSERT_EQ(before.width, after.width);
    ASSERT_EQ(before.height, after.height);
    EXPECT_TRUE(before.pixels == after.pixels);
}

TEST_F(GraphWindowTest, ResizingRecomputesAndRepaintsAtOnce)
{
    AddMoods({2, -1});
    ViewGraph();
    HWND graph = OnlyGraph();
    ASSERT_NE(nullptr, graph);

    AddMoods({1});
    graphDirty = 0;  // as if the new entry were already counted
    ShowWindow(graph, SW_RESTORE);
    MoveWindow(graph, 0, 0, 500, 400, TRUE);
    EXPECT_EQ(0, graphDirty);
    EXPECT_EQ(3, entryCount) << "the paint inside the size change recomputed";
    RECT client{};
    GetClientRect(graph, &client);
    const PixelGrid resized = ReadClientPixels(graph);
    EXPECT_EQ("", DifferencesFromDrawGraph(graph, resized))
        << "plumbing: the paint took the new size";

    // Uncovering a part repaints that part from the kept values: three entries, not four.
    AddMoods({-2});
    graphDirty = 0;
    const RECT part{0, 0, client.right / 2, client.bottom / 2};
    LeaveForeignPixels(graph, part);
    ASSERT_EQ(kForeignColour, ReadClientPixels(graph).At(part.right / 2, part.bottom / 2))
        << "a part never repainted would still show what covered it";
    InvalidateRect(graph, &part, TRUE);
    UpdateWindow(graph);
    EXPECT_EQ(3, entryCount);
    EXPECT_EQ(0, CountDifferentPixels(resized, ReadClientPixels(graph)));
}

TEST_F(GraphWindowTest, AGraphThatCannotBeCreatedLeavesNoTrace)
{
    AfxGetApp()->m_pMainWnd = nullptr;  // no main window to put it in
    ViewGraph();
    EXPECT_TRUE(GraphWindows().empty());
    EXPECT_EQ(0, graphOpen) << "the next View Graph may try again";

    AfxGetApp()->m_pMainWnd = frame;
    ViewGraph();
    EXPECT_NE(nullptr, OnlyGraph());
    EXPECT_EQ(1, graphOpen);
}

TEST_F(GraphWindowTest, DestroyingTheFrameClosesTheGraph)
{
    ViewGraph();
    ASSERT_EQ(1, graphOpen);
    graphDirty = 0;
    frame->DestroyWindow();
    frame = nullptr;
    EXPECT_EQ(0, graphOpen);
    EXPECT_EQ(1, graphDirty);
}

}  // namespace

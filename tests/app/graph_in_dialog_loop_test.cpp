// The real mood graph repainting inside the real Add dialog's modal loop: the
// paint walks the diary with the store's one cursor and reloads its header and
// text, and the entry saved must still be the dialog's own.
#include <gtest/gtest.h>

#include <string>

#include "graph/mood_statistics.h"
#include "res/resource.h"
#include "tests/app/app_fixture.h"

namespace app_test {
namespace {

constexpr COLORREF kDarkGrey = RGB(92, 92, 92);
constexpr COLORREF kYellow = RGB(255, 255, 0);

HWND OnlyGraph(HWND frame)
{
    HWND client = FindWindowExA(frame, nullptr, "MDIClient", nullptr);
    HWND graph = client ? GetWindow(client, GW_CHILD) : nullptr;
    return graph && !GetWindow(graph, GW_HWNDNEXT) ? graph : nullptr;
}

// The middle of bar k (1-based) of a graph `grid.width` wide, `rows` pixels above the axis.
COLORREF BarPixel(const gui_test::PixelGrid& grid, int k, int rows)
{
    return grid.At(k * grid.width / 32 + grid.width / 64, grid.height / 2 - rows);
}

class GraphInDialogLoop : public AppTest {};

TEST_F(GraphInDialogLoop, AGraphPaintBetweenTheMoodClickAndOkLeavesTheEntryTheDialogs)
{
    ASSERT_EQ(0, AddEntry("an older entry of another mood", -2));
    HWND graph = nullptr;
    bool paintedInTheLoop = false;
    std::string textAfterThePaint;
    Mood moodAfterThePaint = 0;
    gui_test::PixelGrid drawn;

    EXPECT_TRUE(RunProgram({
        [&](HWND) { Key(VK_F4); },
        [&](HWND) {
            graph = OnlyGraph(frameWindow());
            ASSERT_NE(nullptr, graph);
            Key(VK_F2);
        },
        [&](HWND dialog) {
            ASSERT_NE(nullptr, dialog);
            ASSERT_EQ("Add New Entry", gui_test::WindowText(dialog));
            gui_test::SetControlText(dialog, IDC_ENTRY_TEXT, "mine");
            graphDirty = 1;  // the paint walks the whole diary, as after a size change
            InvalidateRect(graph, nullptr, TRUE);
            ASSERT_NE(nullptr, gui_test::ButtonWithId(dialog, IDC_MOOD_P1));
            SendMessageA(gui_test::ButtonWithId(dialog, IDC_MOOD_P1), BM_CLICK, 0, 0);
            // The dialog's loop paints the graph before the next step runs.
        },
        [&](HWND dialog) {
            RECT pending{};
            paintedInTheLoop = !GetUpdateRect(graph, &pending, FALSE) && graphDirty == 0;
            textAfterThePaint = entryText;
            moodAfterThePaint = theDiary.currentHeader.mood;
            gui_test::PostCommand(dialog, IDOK);
        },
        [&](HWND) {
            EXPECT_EQ(nullptr, gui_test::TopmostDialog()) << "OK saved and closed the dialog";
            drawn = gui_test::ReadClientPixels(graph);
        },
    }));

    ASSERT_TRUE(paintedInTheLoop) << "the graph did not repaint inside the dialog's loop";
    EXPECT_EQ("an older entry of another mood", textAfterThePaint)
        << "the paint reloaded the first entry";
    EXPECT_EQ(-2, moodAfterThePaint);

    ASSERT_EQ(0, theDiary.First());
    ASSERT_EQ(0, theDiary.Next());
    EXPECT_STREQ("mine", entryText);
    EXPECT_EQ(1, +theDiary.currentHeader.mood);
    EXPECT_EQ(1, theDiary.Next()) << "one entry saved";

    // The frame's repaint after the dialog recomputed: the new entry is the rightmost bar.
    ASSERT_GT(drawn.width, 320);
    EXPECT_EQ(kDarkGrey, BarPixel(drawn, 1, -15));
    EXPECT_EQ(kYellow, BarPixel(drawn, 2, 15));
    EXPECT_EQ(2, entryCount);
}

}  // namespace
}  // namespace app_test

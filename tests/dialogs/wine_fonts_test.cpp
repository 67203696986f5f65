// The fonts the program needs from the Wine prefix: the Add dialog's text box
// must come out fixed-pitch, and the caption buttons must be drawn with
// Marlett's symbols (without it they show the letters "0 1 r").
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>

#include "dialogs/dialogs.h"
#include "res/resource.h"
#include "tests/dialogs/dialog_test.h"

namespace {

class WineFontsTest : public dialog_test::DialogTest {};

TEST_F(WineFontsTest, TheAddDialogsTextBoxFontIsFixedPitch)
{
    Run("MAIN_DIALOG", AddEntryDlgProc,
        {[](HWND dialog) {
             HWND box = GetDlgItem(dialog, IDC_ENTRY_TEXT);
             HDC dc = GetDC(box);
             HGDIOBJ previous =
                 SelectObject(dc, reinterpret_cast<HGDIOBJ>(SendMessageA(box, WM_GETFONT, 0, 0)));
             char face[LF_FACESIZE] = {};
             GetTextFaceA(dc, LF_FACESIZE, face);
             TEXTMETRICA metrics{};
             GetTextMetricsA(dc, &metrics);
             // The flag is named the wrong way round: set means variable pitch.
             EXPECT_EQ(0, metrics.tmPitchAndFamily & TMPF_FIXED_PITCH) << "drawn with " << face;
             SIZE narrow{};
             SIZE wide{};
             GetTextExtentPoint32A(dc, "iiiiiiiiii", 10, &narrow);
             GetTextExtentPoint32A(dc, "WWWWWWWWWW", 10, &wide);
             EXPECT_EQ(narrow.cx, wide.cx) << "drawn with " << face;
             SelectObject(dc, previous);
             ReleaseDC(box, dc);
             gui_test::PostCommand(dialog, IDCANCEL);
         },
         [](HWND box) { gui_test::AnswerMessageBox(box, IDYES); }});
}

// The black pixels of a caption button as DrawFrameControl draws it, inside
// the button's raised edge.
std::set<std::pair<int, int>> CaptionButtonGlyph(UINT button)
{
    constexpr int side = 24;
    constexpr int edge = 3;
    HDC screen = GetDC(nullptr);
    HDC dc = CreateCompatibleDC(screen);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, side, side);
    HGDIOBJ previous = SelectObject(dc, bitmap);
    RECT box{0, 0, side, side};
    DrawFrameControl(dc, &box, DFC_CAPTION, button);
    std::set<std::pair<int, int>> glyph;
    for (int y = edge; y < side - edge; ++y)
        for (int x = edge; x < side - edge; ++x)
            if (GetPixel(dc, x, y) == RGB(0, 0, 0))
                glyph.insert({x, y});
    SelectObject(dc, previous);
    DeleteObject(bitmap);
    DeleteDC(dc);
    ReleaseDC(nullptr, screen);
    return glyph;
}

bool MirrorsLeftToRight(const std::set<std::pair<int, int>>& glyph)
{
    int left = 1000;
    int right = -1;
    for (const auto& point : glyph) {
        left = std::min(left, point.first);
        right = std::max(right, point.first);
    }
    for (const auto& point : glyph)
        if (!glyph.count({left + right - point.first, point.second}))
            return false;
    return true;
}

TEST_F(WineFontsTest, CaptionButtonsAreDrawnWithMarlettsSymbols)
{
    // The font the caption buttons ask for is there, not a stand-in.
    HFONT marlett = CreateFontA(-16, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, SYMBOL_CHARSET,
                                OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                                DEFAULT_PITCH, "Marlett");
    ASSERT_NE(nullptr, marlett);
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ previous = SelectObject(dc, marlett);
    char face[LF_FACESIZE] = {};
    GetTextFaceA(dc, LF_FACESIZE, face);
    SelectObject(dc, previous);
    DeleteDC(dc);
    DeleteObject(marlett);
    EXPECT_STREQ("Marlett", face);

    // The close button's cross is the same mirrored; the letter "r" drawn in
    // its place without Marlett is not.
    const std::set<std::pair<int, int>> close = CaptionButtonGlyph(DFCS_CAPTIONCLOSE);
    EXPECT_GE(close.size(), 8u) << "no glyph drawn";
    EXPECT_TRUE(MirrorsLeftToRight(close)) << "the close button shows no cross";
    // The minimize button's bar sits at the bottom, not in the middle like a "0".
    const std::set<std::pair<int, int>> minimize = CaptionButtonGlyph(DFCS_CAPTIONMIN);
    ASSERT_FALSE(minimize.empty());
    int top = 1000;
    for (const auto& point : minimize)
        top = std::min(top, point.second);
    EXPECT_GT(top, 12) << "the minimize button shows no bar at the bottom";
}

}  // namespace

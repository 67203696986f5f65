// The fonts the program needs from the Wine prefix: the Add dialog's text box
// must come out fixed-pitch, and the caption buttons must be drawn with
// Marlett's symbols (without it they show the letters "0 1 r").
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "dialogs/dialogs.h"
#include "res/resource.h"
#include "store/entry_lines.h"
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

// Every date line of a few years: each weekday with each month and day, so
// the widest a real date can make is among them.
std::vector<std::string> DateLinesOfSomeYears()
{
    const char* weekdays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    const char* months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                            "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    const char* years[] = {"1999", "2026", "2028", "2088"};
    std::vector<std::string> lines;
    for (const char* year : years)
        for (const char* month : months)
            for (const char* weekday : weekdays)
                for (int day = 1; day <= 31; ++day) {
                    EntryDate date{};
                    std::memcpy(date.weekday, weekday, 3);
                    std::memcpy(date.month, month, 3);
                    date.day[0] = static_cast<char>('0' + day / 10);
                    date.day[1] = static_cast<char>('0' + day % 10);
                    std::memcpy(date.year, year, 4);
                    char line[kLongestDateLine + 1];
                    WriteDateLine(line, sizeof line, date);
                    lines.emplace_back(line);
                }
    return lines;
}

// The widest date line drawn with the box's own font fits the box's
// formatting rectangle: no digit is cut off at the right.
void ExpectDateLinesFit(HWND dialog)
{
    HWND box = GetDlgItem(dialog, IDC_ENTRY_DATE);
    ASSERT_NE(nullptr, box);
    RECT room{};
    SendMessageA(box, EM_GETRECT, 0, reinterpret_cast<LPARAM>(&room));
    HDC dc = GetDC(box);
    HGDIOBJ previous =
        SelectObject(dc, reinterpret_cast<HGDIOBJ>(SendMessageA(box, WM_GETFONT, 0, 0)));
    char face[LF_FACESIZE] = {};
    GetTextFaceA(dc, LF_FACESIZE, face);
    std::string widest;
    LONG widestWidth = 0;
    for (const std::string& line : DateLinesOfSomeYears()) {
        SIZE extent{};
        GetTextExtentPoint32A(dc, line.c_str(), static_cast<int>(line.size()), &extent);
        if (extent.cx > widestWidth) {
            widestWidth = extent.cx;
            widest = line;
        }
    }
    SelectObject(dc, previous);
    ReleaseDC(box, dc);
    EXPECT_LE(widestWidth, room.right - room.left)
        << "\"" << widest << "\" drawn with " << face << " is " << widestWidth
        << " pixels wide; the box has room for " << room.right - room.left;
}

TEST_F(WineFontsTest, EveryDateLineFitsTheDateBoxOfBothDialogs)
{
    Run("MAIN_DIALOG", AddEntryDlgProc,
        {[](HWND dialog) {
             ExpectDateLinesFit(dialog);
             gui_test::PostCommand(dialog, IDCANCEL);
         },
         [](HWND box) { gui_test::AnswerMessageBox(box, IDYES); }});
    ASSERT_EQ(0, AddEntry("an entry to read", 0, testing_support::UtcTime(2026, 3, 11, 9, 0, 0)));
    Run("MAIN_VIEW", ReadEntriesDlgProc, {[](HWND dialog) {
            ExpectDateLinesFit(dialog);
            gui_test::PostCommand(dialog, IDOK);
        }});
}

}  // namespace

/*
 * Draws a reference picture of the graph from given coordinates and compares two pictures pixel by
 * pixel, so that a test can set the graph's own output against it. A test fills an
 * ExpectedPicture, DrawExpected paints it into a canvas's device context, and Differences reports
 * where the two disagree. The canvas must already have the picture's size and background colour,
 * since DrawExpected sets up neither.
 */
#include "tests/graph/expected_picture.h"

#include <sstream>

namespace graph_test {

COLORREF WindowColour() { return GetSysColor(COLOR_WINDOW); }

std::vector<ExpectedText> StandardTexts(int height, const std::string& greeting,
                                        const std::string& countLine, const std::string& dateLine,
                                        const std::string& averageLine)
{
    const int axis = height / 2;
    // At height 480 the axis is at 240, which puts the labels at y 295, 265, 205 and 175. The four
    // lines at the top do not move with the height.
    return {{{1, axis + 55}, "-2"}, {{1, axis + 25}, "-1"}, {{1, axis - 35}, "1"},
            {{1, axis - 65}, "2"},  {{1, 5}, greeting},     {{1, 20}, countLine},
            {{1, 35}, dateLine},    {{1, 50}, averageLine}};
}

void DrawExpected(HDC dc, const ExpectedPicture& picture)
{
    HPEN thin = CreatePen(PS_SOLID, 1, kBlack);
    HPEN thick = CreatePen(PS_SOLID, 2, kBlack);
    HGDIOBJ oldPen = SelectObject(dc, thin);
    HGDIOBJ oldBrush = GetCurrentObject(dc, OBJ_BRUSH);
    SetBkMode(dc, TRANSPARENT);
    const int axis = picture.height / 2;
    MoveToEx(dc, 1, axis, nullptr);
    LineTo(dc, picture.width - 1, axis);
    // Rectangle and SelectObject leave the current position alone, so each LineTo below goes on
    // from the previous bar's line point.
    MoveToEx(dc, 18, axis, nullptr);
    for (const ExpectedBar& bar : picture.bars) {
        HBRUSH brush = CreateSolidBrush(bar.fill);
        SelectObject(dc, brush);
        SelectObject(dc, thin);
        Rectangle(dc, bar.box.left, bar.box.top, bar.box.right, bar.box.bottom);
        SelectObject(dc, thick);
        LineTo(dc, bar.linePoint.x, bar.linePoint.y);
        // A brush still selected into a device context cannot be deleted, so the old one goes back
        // in first.
        SelectObject(dc, oldBrush);
        DeleteObject(brush);
    }
    for (const ExpectedText& text : picture.texts)
        TextOutA(dc, text.at.x, text.at.y, text.text.c_str(), static_cast<int>(text.text.size()));
    SelectObject(dc, oldPen);
    DeleteObject(thin);
    DeleteObject(thick);
}

namespace {

template <class Read>
std::string Compare(int width, int height, Read actualAt, const gui_test::MemoryCanvas& expected)
{
    if (width != expected.width() || height != expected.height()) {
        std::ostringstream out;
        out << "size " << width << "x" << height << ", expected " << expected.width() << "x"
            << expected.height();
        return out.str();
    }
    std::ostringstream first;
    int differing = 0;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const COLORREF got = actualAt(x, y);
            const COLORREF want = expected.Pixel(x, y);
            if (got == want)
                continue;
            // Every difference is counted, but only the first eight are listed. Colours print as
            // hex COLORREF values with red in the lowest byte, so pure green reads ff00.
            if (++differing <= 8)
                first << " (" << x << "," << y << ") is " << std::hex << got << " not " << want
                      << std::dec << ";";
        }
    if (differing == 0)
        return {};
    std::ostringstream out;
    out << differing << " pixels differ:" << first.str();
    return out.str();
}

}  // namespace

std::string Differences(const gui_test::MemoryCanvas& actual,
                        const gui_test::MemoryCanvas& expected)
{
    return Compare(
        actual.width(), actual.height(), [&](int x, int y) { return actual.Pixel(x, y); },
        expected);
}

std::string Differences(const gui_test::PixelGrid& actual, const gui_test::MemoryCanvas& expected)
{
    return Compare(
        actual.width, actual.height, [&](int x, int y) { return actual.At(x, y); }, expected);
}

}  // namespace graph_test

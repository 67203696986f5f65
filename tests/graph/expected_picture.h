// The graph as it should look, assembled from plain coordinates and drawn with raw
// GDI calls, to compare with what the graph's own drawing produced.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "tests/gui_support/pixels.h"

namespace graph_test {

constexpr COLORREF kBlack = RGB(0, 0, 0);
constexpr COLORREF kDarkGrey = RGB(92, 92, 92);
constexpr COLORREF kLightGrey = RGB(147, 147, 140);
constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kYellow = RGB(255, 255, 0);
constexpr COLORREF kGreen = RGB(0, 255, 0);

// The system window colour the graph is drawn on.
COLORREF WindowColour();

struct ExpectedBar {
    RECT box;  // as handed to Rectangle
    COLORREF fill;
    POINT linePoint;  // where the mood line meets the bar
};

struct ExpectedText {
    POINT at;
    std::string text;
};

struct ExpectedPicture {
    int width = 0;
    int height = 0;
    std::vector<ExpectedBar> bars;  // the mood line starts at (18, height / 2) when there are bars
    std::vector<ExpectedText> texts;
};

// The four axis labels and the four text lines at their places for this height.
std::vector<ExpectedText> StandardTexts(int height, const std::string& greeting,
                                        const std::string& countLine, const std::string& dateLine,
                                        const std::string& averageLine);

// Axis, bars each followed by its stretch of the mood line, then the texts.
void DrawExpected(HDC dc, const ExpectedPicture& picture);

// Empty when the two agree pixel for pixel; otherwise how many differ and the first few.
std::string Differences(const gui_test::MemoryCanvas& actual,
                        const gui_test::MemoryCanvas& expected);
std::string Differences(const gui_test::PixelGrid& actual, const gui_test::MemoryCanvas& expected);

}  // namespace graph_test

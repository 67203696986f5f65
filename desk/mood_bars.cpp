#include "desk/mood_bars.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "desk/mood_marks.h"
#include "store/mood.h"

namespace {

constexpr int kMargin = 6;
constexpr int kScale = 26;  // the room of "+2", "0" and "-2" left of the bars
constexpr int kNames = 16;  // the row of the periods' names
constexpr COLORREF kBackground = RGB(0xdd, 0xe3, 0xea);
constexpr COLORREF kGrid = RGB(0xa0, 0xa8, 0xb0);
constexpr COLORREF kAxis = RGB(0x50, 0x58, 0x60);
constexpr COLORREF kText = RGB(0x20, 0x20, 0x20);
constexpr COLORREF kOutline = RGB(48, 48, 48);
constexpr COLORREF kSelectedColumn = RGB(0xb4, 0xc4, 0xd8);
constexpr COLORREF kSelectedOutline = RGB(0, 0, 0);
constexpr int kPage = 12;  // Page Up and Down: a year of months

void Text(HDC dc, int x, int y, const std::string& text)
{
    TextOutA(dc, x, y, text.data(), static_cast<int>(text.size()));
}

void HorizontalLine(HDC dc, int left, int right, int y, COLORREF colour)
{
    HBRUSH brush = CreateSolidBrush(colour);
    const RECT line{left, y, right, y + 1};
    FillRect(dc, &line, brush);
    DeleteObject(brush);
}

}  // namespace

BarChartGeometry::BarChartGeometry(SIZE size, std::size_t count)
    : bars(count),
      left(kMargin + kScale),
      right(std::max<int>(size.cx - kMargin, kMargin + kScale)),
      top(kMargin + 6),
      bottom(std::max<int>(size.cy - kMargin - kNames, kMargin + 6))
{}

int BarChartGeometry::HeightOf(float mood) const
{
    const float clamped = std::clamp(mood, -2.0f, 2.0f);
    const float middle = static_cast<float>(top + bottom) / 2.0f;
    return static_cast<int>(
        std::lround(middle - clamped * static_cast<float>(bottom - top) / 4.0f));
}

RECT BarChartGeometry::ColumnOf(std::size_t index) const
{
    const long width = right - left;
    const long count = static_cast<long>(std::max<std::size_t>(bars, 1));
    return RECT{left + width * static_cast<long>(index) / count, top,
                left + width * static_cast<long>(index + 1) / count, bottom};
}

RECT BarChartGeometry::BarOf(std::size_t index, float average) const
{
    const RECT column = ColumnOf(index);
    const long from = column.left;
    const long to = column.right;
    const long gap = to - from >= 4 ? std::max(1L, (to - from) / 5) : 0;
    const int zero = HeightOf(0.0f);
    const int end = HeightOf(average);
    RECT bar{from + gap / 2 + gap % 2, std::min(zero, end), to - gap / 2, std::max(zero, end)};
    if (bar.bottom - bar.top < 2) {  // 0, or near it: a thin bar across the line
        bar.top = zero - 1;
        bar.bottom = zero + 2;
    }
    if (bar.right <= bar.left)
        bar.right = bar.left + 1;
    return bar;
}

void PaintMoodBars(HDC dc, SIZE size, const std::vector<PeriodMood>& periods, bool focused,
                   int selected)
{
    const BarChartGeometry at(size, periods.size());
    HBRUSH background = CreateSolidBrush(kBackground);
    const RECT whole{0, 0, size.cx, size.cy};
    FillRect(dc, &whole, background);
    DeleteObject(background);
    const bool anySelected = selected >= 0 && static_cast<std::size_t>(selected) < periods.size();
    if (anySelected) {
        HBRUSH shade = CreateSolidBrush(kSelectedColumn);
        const RECT column = at.ColumnOf(static_cast<std::size_t>(selected));
        FillRect(dc, &column, shade);
        DeleteObject(shade);
    }
    const HGDIOBJ oldFont = SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, kText);

    for (int mood = -2; mood <= 2; ++mood) {
        const int y = at.HeightOf(static_cast<float>(mood));
        HorizontalLine(dc, at.left, at.right, y, mood == 0 ? kAxis : kGrid);
        const std::string scale = mood > 0 ? "+" + std::to_string(mood) : std::to_string(mood);
        Text(dc, kMargin, y - 7, scale);
    }
    if (periods.empty())
        Text(dc, at.left + 8, at.top, "No entries");

    HBRUSH outline = CreateSolidBrush(kOutline);
    for (std::size_t index = 0; index < periods.size(); ++index) {
        const RECT bar = at.BarOf(index, periods[index].average);
        HBRUSH fill = CreateSolidBrush(FaceColour(AverageMoodFace(periods[index].average)));
        FillRect(dc, &bar, fill);
        DeleteObject(fill);
        if (bar.right - bar.left >= 3)
            FrameRect(dc, &bar, outline);
    }
    DeleteObject(outline);
    if (anySelected) {
        HBRUSH ring = CreateSolidBrush(kSelectedOutline);
        RECT bar = at.BarOf(static_cast<std::size_t>(selected),
                            periods[static_cast<std::size_t>(selected)].average);
        InflateRect(&bar, 1, 1);
        FrameRect(dc, &bar, ring);
        InflateRect(&bar, -1, -1);
        FrameRect(dc, &bar, ring);
        DeleteObject(ring);
    }

    // The names, every `step`th bar, so that they never crowd.
    if (!periods.empty()) {
        int widest = 0;
        for (const PeriodMood& period : periods) {
            SIZE extent{};
            GetTextExtentPoint32A(dc, period.label.data(), static_cast<int>(period.label.size()),
                                  &extent);
            widest = std::max(widest, static_cast<int>(extent.cx));
        }
        const double pitch =
            static_cast<double>(at.right - at.left) / static_cast<double>(periods.size());
        const std::size_t step =
            std::max<std::size_t>(1, static_cast<std::size_t>(std::ceil((widest + 8) / pitch)));
        SetTextAlign(dc, TA_CENTER | TA_TOP);
        for (std::size_t index = 0; index < periods.size(); index += step) {
            const RECT bar = at.BarOf(index, 0.0f);
            Text(dc, (bar.left + bar.right) / 2, at.bottom + 2, periods[index].label);
        }
        SetTextAlign(dc, TA_LEFT | TA_TOP);
    }
    if (focused) {
        RECT ring = whole;
        InflateRect(&ring, -2, -2);
        DrawFocusRect(dc, &ring);
    }
    SelectObject(dc, oldFont);
}

std::optional<int> BarAfterKey(int selected, std::size_t bars, WPARAM key)
{
    if (bars == 0)
        return std::nullopt;
    const int last = static_cast<int>(bars) - 1;
    int moved = selected;
    switch (key) {
    case VK_LEFT:
    case VK_UP:
        moved = selected - 1;
        break;
    case VK_RIGHT:
    case VK_DOWN:
        moved = selected + 1;
        break;
    case VK_HOME:
        moved = 0;
        break;
    case VK_END:
        moved = last;
        break;
    case VK_PRIOR:
        moved = selected - kPage;
        break;
    case VK_NEXT:
        moved = selected + kPage;
        break;
    default:
        return std::nullopt;
    }
    return std::clamp(moved, 0, last);
}

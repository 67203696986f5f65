#include "desk/calendar_picture.h"

#include <algorithm>
#include <iterator>
#include <string>

#include "desk/mood_marks.h"
#include "store/mood.h"
#include "tool/query/mood_calendar.h"

namespace {

constexpr int kMargin = 8;
constexpr int kWeekdayColumn = 30;  // the weekday names left of the squares
constexpr int kTextRow = 16;
constexpr COLORREF kBackground = RGB(0xdd, 0xe3, 0xea);  // the tool's picture's
constexpr COLORREF kText = RGB(0x20, 0x20, 0x20);
constexpr COLORREF kQuietText = RGB(0x40, 0x48, 0x50);
constexpr COLORREF kEmptyOutline = RGB(0xb4, 0xbc, 0xc6);
constexpr COLORREF kMonthLine = RGB(0x7d, 0x87, 0x93);
constexpr COLORREF kCursor = RGB(0, 0x3c, 0xb4);

void Text(HDC dc, int x, int y, const std::string& text, COLORREF colour)
{
    SetTextColor(dc, colour);
    TextOutA(dc, x, y, text.data(), static_cast<int>(text.size()));
}

void Line(HDC dc, int fromX, int fromY, int toX, int toY)
{
    MoveToEx(dc, fromX, fromY, nullptr);
    LineTo(dc, toX, toY);
}

// The stepped line before each month's first day, in the gaps between squares.
void PaintMonthLines(HDC dc, const CalendarGeometry& at)
{
    HPEN pen = CreatePen(PS_SOLID, 1, kMonthLine);
    const HGDIOBJ previous = SelectObject(dc, pen);
    const int half = (at.pitch - at.side + 1) / 2;
    const int bottom = at.top + 7 * at.pitch - half;
    for (int month = 2; month <= 12; ++month) {
        const CalendarDay first{at.year, month, 1};
        const int x = at.left + WeekColumn(first) * at.pitch - half;
        const int step = at.top + first.Weekday() * at.pitch - half;
        const int startX = first.Weekday() == 0 ? x : x + at.pitch;
        Line(dc, startX, at.top - half, startX, step);
        Line(dc, startX, step, x, step);
        Line(dc, x, step, x, bottom);
    }
    SelectObject(dc, previous);
    DeleteObject(pen);
}

void PaintLegend(HDC dc, const CalendarGeometry& at, const MoodSquares& squares)
{
    const int side = std::min(at.side, 14);
    int x = at.left;
    auto item = [&](const char* word) {
        SIZE extent{};
        GetTextExtentPoint32A(dc, word, static_cast<int>(std::char_traits<char>::length(word)),
                              &extent);
        Text(dc, x + side + 5, at.legendTop + (side - extent.cy) / 2, word, kText);
        x += side + 5 + extent.cx + 16;
    };
    for (const MoodFace& face : kMoodFaces) {
        squares.Paint(dc, RECT{x, at.legendTop, x + side, at.legendTop + side}, face.value);
        item(face.word);
    }
    HBRUSH empty = CreateSolidBrush(kEmptyOutline);
    const RECT none{x, at.legendTop, x + side, at.legendTop + side};
    FrameRect(dc, &none, empty);
    DeleteObject(empty);
    item("no entry");
}

}  // namespace

CalendarGeometry::CalendarGeometry(int shownYear, SIZE size) : year(shownYear)
{
    const int across = (size.cx - 2 * kMargin - kWeekdayColumn) / kCalendarWeeks;
    const int down = (size.cy - 2 * kMargin - 2 * kTextRow - 8) / 7;
    pitch = std::clamp(std::min(across, down), 6, 40);
    side = pitch - std::max(3, pitch / 5);
    left = kMargin + kWeekdayColumn;
    top = kMargin + kTextRow;
    legendTop = top + 7 * pitch + 8;
}

RECT CalendarGeometry::SquareOf(const CalendarDay& day) const
{
    const int x = left + WeekColumn(day) * pitch;
    const int y = top + day.Weekday() * pitch;
    return RECT{x, y, x + side, y + side};
}

std::optional<CalendarDay> CalendarGeometry::DayAt(POINT at) const
{
    if (at.x < left || at.y < top || at.y >= top + 7 * pitch)
        return std::nullopt;
    const int week = (at.x - left) / pitch;
    const int weekday = (at.y - top) / pitch;
    const CalendarDay january1{year, 1, 1};
    const std::int64_t number = january1.Number() - january1.Weekday() + week * 7 + weekday;
    const CalendarDay day = CalendarDay::FromNumber(number);
    if (day.year != year)
        return std::nullopt;
    return day;
}

void PaintCalendar(HDC dc, SIZE size, const CalendarPicture& picture)
{
    const CalendarGeometry at(picture.year, size);
    HBRUSH background = CreateSolidBrush(kBackground);
    const RECT whole{0, 0, size.cx, size.cy};
    FillRect(dc, &whole, background);
    DeleteObject(background);
    const HGDIOBJ oldFont = SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
    SetBkMode(dc, TRANSPARENT);

    for (int month = 1; month <= 12; ++month)
        Text(dc, at.left + WeekColumn({picture.year, month, 1}) * at.pitch, kMargin,
             kMonthTexts[month - 1], kText);
    for (int weekday = 0; weekday < 7; ++weekday) {
        if (at.pitch < 12 && weekday % 2 == 0)
            continue;  // too close for every name: Mon, Wed and Fri
        Text(dc, kMargin, at.top + weekday * at.pitch + (at.side - 13) / 2, kWeekdayTexts[weekday],
             kQuietText);
    }
    PaintMonthLines(dc, at);

    const MoodSquares squares;
    HBRUSH empty = CreateSolidBrush(kEmptyOutline);
    const std::int64_t first = CalendarDay{picture.year, 1, 1}.Number();
    const std::int64_t last = CalendarDay{picture.year, 12, 31}.Number();
    auto written = picture.days ? picture.days->lower_bound(first)
                                : std::map<std::int64_t, DayMoods>::const_iterator{};
    for (std::int64_t number = first; number <= last; ++number) {
        const RECT square = at.SquareOf(CalendarDay::FromNumber(number));
        if (picture.days && written != picture.days->end() && written->first == number) {
            squares.Paint(dc, square, DayFace(written->second));
            ++written;
        } else {
            FrameRect(dc, &square, empty);
        }
    }
    DeleteObject(empty);

    if (picture.cursor.year == picture.year) {
        RECT ring = at.SquareOf(picture.cursor);
        HBRUSH cursor = CreateSolidBrush(kCursor);
        for (int width = 0; width < 2; ++width) {
            InflateRect(&ring, 1, 1);
            FrameRect(dc, &ring, cursor);
        }
        DeleteObject(cursor);
        if (picture.focused) {
            InflateRect(&ring, 1, 1);
            DrawFocusRect(dc, &ring);
        }
    }
    PaintLegend(dc, at, squares);
    SelectObject(dc, oldFont);
}

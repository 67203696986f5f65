// Tarnwell Desk's mood calendar of a year (366 days, every one written on,
// some with several entries) painted into a bitmap the size of the window's
// picture, as its WM_PAINT does, next to the least any such picture costs:
// the background and 366 plain squares. Target: a paint within 16 ms (one
// frame at 60 Hz). Rounds interleaved, medians of the times and the ratios.
#include <windows.h>

#include <cstdio>
#include <map>

#include "bench/workloads.h"
#include "desk/calendar_picture.h"
#include "tool/query/mood_calendar.h"

namespace {

constexpr int kYear = 2024;  // a leap year: the most squares
constexpr SIZE kSize{1000, 220};
constexpr int kRounds = 51;
constexpr double kTargetMs = 16.0;

HDC canvas = nullptr;
WritingDays written;

void PaintYear()
{
    PaintCalendar(canvas, kSize, {kYear, &written.days, {kYear, 6, 1}, true});
    GdiFlush();
}

// The floor: the background and a plain square a day where the picture puts them.
void PlainSquares()
{
    const CalendarGeometry at(kYear, kSize);
    HBRUSH background = CreateSolidBrush(RGB(0xdd, 0xe3, 0xea));
    HBRUSH square = CreateSolidBrush(RGB(0, 255, 0));
    const RECT whole{0, 0, kSize.cx, kSize.cy};
    FillRect(canvas, &whole, background);
    const std::int64_t last = CalendarDay{kYear, 12, 31}.Number();
    for (std::int64_t day = CalendarDay{kYear, 1, 1}.Number(); day <= last; ++day) {
        const RECT box = at.SquareOf(CalendarDay::FromNumber(day));
        FillRect(canvas, &box, square);
    }
    DeleteObject(square);
    DeleteObject(background);
    GdiFlush();
}

}  // namespace

int main()
{
    const std::int64_t last = CalendarDay{kYear, 12, 31}.Number();
    for (std::int64_t day = CalendarDay{kYear, 1, 1}.Number(); day <= last; ++day) {
        for (std::int64_t entry = 0; entry <= day % 3; ++entry)
            written.days[day].Add(static_cast<Mood>((day + entry) % 5 - 2));
    }
    HDC screen = GetDC(nullptr);
    canvas = CreateCompatibleDC(screen);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, kSize.cx, kSize.cy);
    const HGDIOBJ previous = SelectObject(canvas, bitmap);

    const bench::Rounds rounds = bench::Measure(PaintYear, PlainSquares, kRounds);
    const double paintMs = bench::Median(rounds.workMs);
    std::printf(
        "Tarnwell Desk under Wine: the mood calendar of a year, medians of %d rounds "
        "interleaved with the floor\n",
        kRounds);
    std::printf("  Calendar paint    366 days: %7.2f ms, floor %7.2f ms (target %.0f ms: %s)\n",
                paintMs, bench::Median(rounds.floorMs), kTargetMs,
                paintMs <= kTargetMs ? "met" : "NOT met");
    int entries = 0;
    for (const auto& day : written.days)
        entries += static_cast<int>(day.second.entries);
    bench::PrintRatio("Calendar paint", entries, bench::Median(rounds.ratios), "plain squares", 0);

    SelectObject(canvas, previous);
    DeleteObject(bitmap);
    DeleteDC(canvas);
    ReleaseDC(nullptr, screen);
    return 0;
}

// The mood calendar of one year painted as the tool draws it (weeks as
// columns, weekdays as rows, each month's name over its first week and a
// stepped line between months): each day a square in its face's colour with
// its face's mark, the day cursor outlined, and the legend underneath.
#pragma once

#include <windows.h>

#include <cstdint>
#include <map>
#include <optional>

#include "tool/query/writing_days.h"

struct CalendarPicture {
    int year = 0;
    const std::map<std::int64_t, DayMoods>* days = nullptr;  // by CalendarDay::Number()
    CalendarDay cursor;
    bool focused = false;
};

// Where a year's squares lie in a picture of a size: the squares grow with
// the picture, the legend stays under them.
class CalendarGeometry {
public:
    CalendarGeometry(int year, SIZE size);
    RECT SquareOf(const CalendarDay& day) const;
    // The day whose square (or the gap around it) holds `at`; nothing outside the year.
    std::optional<CalendarDay> DayAt(POINT at) const;

    int year;
    int left;   // of the first week's column
    int top;    // of Sunday's row
    int pitch;  // from one square to the next
    int side;   // of a square
    int legendTop;
};

void PaintCalendar(HDC dc, SIZE size, const CalendarPicture& picture);

// `stats --calendar`: a picture of the diary's years, one cell per day (weeks
// as columns, weekdays as rows), each day coloured by its mood in the faces'
// colours, newest year on top.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "tool/query/writing_days.h"

// The face a day is coloured with: its one entry's mood, or for several
// entries the face whose word the program gives their average (its uneven
// boundaries: -1.0 is Depressed, +1.0 Good, only 0.0 Neutral). Nothing for a
// mood outside the faces (a damaged file).
std::optional<Mood> DayFace(const DayMoods& day);

// A year's picture has a column per week, weeks starting on Sunday as the
// diary's weekday table does, and a row per weekday: the columns a year can
// touch (366 days starting on a Saturday), and a day's column.
constexpr int kCalendarWeeks = 54;
int WeekColumn(const CalendarDay& day);

// "1 entry, mood +2" or "3 entries, average mood +0.33", as a day's title in
// the picture reads.
std::string DayMoodText(const DayMoods& day);

// A year's entries and the days they were written on.
struct YearFigures {
    int daysWritten = 0;
    std::int64_t entries = 0;
};
YearFigures FiguresOfYear(const WritingDays& gathered, int year);

// Writes the SVG picture of `year`, or of every year from the first entry's to
// the last one's when none is given, into `svgFile`. Answers an empty text or
// a one-line error.
std::string DrawMoodCalendar(const WritingDays& gathered, std::optional<int> year,
                             const std::string& svgFile);

// The moods of periods (months, weekdays) as a bar chart: one bar a period,
// up from the middle line for an average above 0 and down for one below, as
// far as +2 and -2 reach, in the colour of the face the program's word for the
// average names; the periods' names under the bars where they fit.
#pragma once

#include <windows.h>

#include <cstddef>
#include <optional>
#include <vector>

#include "tool/query/mood_summary.h"

class BarChartGeometry {
public:
    BarChartGeometry(SIZE size, std::size_t bars);
    // The bar of one period; an average of 0 still shows, as a thin bar
    // across the middle line.
    RECT BarOf(std::size_t index, float average) const;
    // The height on the chart of a mood from -2 to +2.
    int HeightOf(float mood) const;
    // The whole column of one period, from the top of the bars' room to its bottom.
    RECT ColumnOf(std::size_t index) const;

    std::size_t bars;
    int left;
    int right;
    int top;
    int bottom;  // of the bars' room; the names go under it
};

// The selected bar's column is shaded and the bar outlined twice as thick.
constexpr int kNoBar = -1;
void PaintMoodBars(HDC dc, SIZE size, const std::vector<PeriodMood>& periods, bool focused,
                   int selected = kNoBar);

// The bar a key moves the selection to among `bars`: Left and Up one back,
// Right and Down one on, Home and End to the ends, Page Up and Down a year of
// months; nothing for another key.
std::optional<int> BarAfterKey(int selected, std::size_t bars, WPARAM key);

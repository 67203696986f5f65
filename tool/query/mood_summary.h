// `stats`: the program's own count, date range and average mood, then the
// average per month, weekday or year, and a chart of every entry's mood.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

enum class Period { Month, Weekday, Year };

// One row of the table: the period as people write it ("2024-02", "Sunday",
// "2024", or "unknown" for dates that are no date), its entries and their
// average, summed as the program sums it.
struct PeriodMood {
    std::string label;
    std::int64_t entries = 0;
    float average = 0.0f;
};

// The table's rows in time order (a weekday's by Sunday first); nothing when
// the diary cannot be read whole.
std::optional<std::vector<PeriodMood>> MoodsBy(Period period);

// The summary and the table of the store's diary, one line each; none at all
// when the diary cannot be read whole (DiaryReadFailure says why).
std::optional<std::string> MoodSummary(Period period);

// The mood of every entry and the monthly average as an SVG picture in `svgFile`;
// answers an empty text or a one-line error.
std::string PlotMoods(const std::string& svgFile);

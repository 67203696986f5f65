// `stats`: the program's own count, date range and average mood, then the
// average per month, weekday or year, and a chart of every entry's mood.
#pragma once

#include <optional>
#include <string>

enum class Period { Month, Weekday, Year };

// The summary and the table of the store's diary, one line each; none at all
// when the diary cannot be read whole (DiaryReadFailure says why).
std::optional<std::string> MoodSummary(Period period);

// The mood of every entry and the monthly average as an SVG picture in `svgFile`;
// answers an empty text or a one-line error.
std::string PlotMoods(const std::string& svgFile);

// `stats`: the program's own count, date range and average mood, then the
// average per month, weekday or year, and a chart of every entry's mood.
#pragma once

#include <cstdio>
#include <string>

enum class Period { Month, Weekday, Year };

// Writes the summary and the table of the store's diary to `out`.
bool WriteMoodSummary(Period period, std::FILE* out);

// The mood of every entry and the monthly average as an SVG picture in `svgFile`;
// answers an empty text or a one-line error.
std::string PlotMoods(const std::string& svgFile);

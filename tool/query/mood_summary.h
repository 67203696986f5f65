// `stats`: the program's own count, date range and average mood, then the
// average per month, weekday or year, and a chart of every entry's mood.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "store/diary_format.h"

enum class Period { Month, Weekday, Year };

// One row of the table: the period as people write it ("2024-02", "Sunday",
// "2024", or "unknown" for dates that are no date), its entries and their
// average, summed as the program sums it.
struct PeriodMood {
    std::string label;
    std::int64_t entries = 0;
    float average = 0.0f;
};

// Summed and divided as the program's statistics do: in single precision,
// rounded after every addition.
struct MoodSum {
    std::int64_t count = 0;
    float sum = 0.0f;
    void Add(Mood mood)
    {
        ++count;
        sum += static_cast<float>(mood);  // float arithmetic: rounded after every addition
    }
    float Average() const { return count ? sum / static_cast<float>(count) : 0.0f; }
};

// A table's rows, counted one entry at a time in the diary's order.
class PeriodMoods {
public:
    explicit PeriodMoods(Period counted) : period(counted) {}
    PeriodMoods(const PeriodMoods&) = delete;  // lastSum points into its own map
    PeriodMoods& operator=(const PeriodMoods&) = delete;
    PeriodMoods(PeriodMoods&&) = default;
    PeriodMoods& operator=(PeriodMoods&&) = default;
    void Add(const EntryDate& date, Mood mood);
    // In time order (a weekday's by Sunday first).
    std::vector<PeriodMood> Rows() const;

private:
    Period period;
    // By the period's place in time: its label and its sum.
    std::map<std::string, std::pair<std::string, MoodSum>> periods;
    // The entries of a day follow each other: their period is looked up once.
    EntryDate lastDate{};
    MoodSum* lastSum = nullptr;
};

// The table's rows in time order (a weekday's by Sunday first); nothing when
// the diary cannot be read whole.
std::optional<std::vector<PeriodMood>> MoodsBy(Period period);

// The program's own figures of the whole diary, in its words.
struct DiaryTotals {
    std::int64_t entries = 0;  // 0: an empty diary
    std::string dateRange;     // Windows-1252, "From Mon Jan 04 1999 to ..."
    std::string average;       // "Average mood is 0.5000 (Good)."
};

// The summary and the table, one line each, as MoodSummary words them.
std::string MoodSummaryText(const DiaryTotals& totals, Period period,
                            const std::vector<PeriodMood>& rows);

// The summary and the table of the store's diary, one line each; none at all
// when the diary cannot be read whole (DiaryReadFailure says why).
std::optional<std::string> MoodSummary(Period period);

// The mood of every entry and the monthly average as an SVG picture in `svgFile`;
// answers an empty text or a one-line error.
std::string PlotMoods(const std::string& svgFile);

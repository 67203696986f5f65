#include "tool/query/mood_summary.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <map>
#include <vector>

#include "graph/mood_statistics.h"
#include "store/diary_format.h"
#include "store/mood.h"
#include "tool/entries/entry_fields.h"
#include "tool/files/file_replace.h"
#include "tool/text/formatted_text.h"
#include "tool/text/number_text.h"
#include "tool/text/windows_1252.h"

namespace {

const char* const kWeekdayNames[7] = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                      "Thursday", "Friday", "Saturday"};

// Ten characters either side of the bar's middle for the moods -2 to +2.
std::string MoodBar(float average)
{
    const int length = static_cast<int>(std::lround(std::min(std::fabs(average), 2.0f) * 5.0f));
    std::string left(10, ' ');
    std::string right;
    if (average < 0.0f)
        left.replace(static_cast<std::size_t>(10 - length), static_cast<std::size_t>(length),
                     static_cast<std::size_t>(length), '#');
    else
        right.assign(static_cast<std::size_t>(length), '#');
    return left + "|" + right;
}

// Sorts in time order and reads as people write the period.
struct PeriodKey {
    std::string order;
    std::string label;
};

PeriodKey MonthKey(const EntryDate& date)
{
    const std::string iso = IsoDate(date);
    return iso.size() == 10 && iso[4] == '-' ? PeriodKey{iso.substr(0, 7), iso.substr(0, 7)}
                                             : PeriodKey{"~", "unknown"};
}

PeriodKey KeyOf(Period period, const EntryDate& date)
{
    switch (period) {
    case Period::Weekday: {
        const int weekday = WeekdayNumber(date.weekday);
        if (weekday < 0)
            return {"~", "unknown"};
        return {std::to_string(weekday), kWeekdayNames[weekday]};
    }
    case Period::Year: {
        const PeriodKey month = MonthKey(date);
        return month.order == "~" ? month
                                  : PeriodKey{month.order.substr(0, 4), month.order.substr(0, 4)};
    }
    default:
        return MonthKey(date);
    }
}

const char* PeriodTitle(Period period)
{
    return period == Period::Weekday ? "Weekday" : period == Period::Year ? "Year" : "Month";
}

std::string XmlText(const std::string& text)
{
    std::string escaped;
    for (const char c : text) {
        switch (c) {
        case '<':
            escaped += "&lt;";
            break;
        case '>':
            escaped += "&gt;";
            break;
        case '&':
            escaped += "&amp;";
            break;
        case '"':
            escaped += "&quot;";
            break;
        default:
            escaped += c;
        }
    }
    return escaped;
}

}  // namespace

void PeriodMoods::Add(const EntryDate& date, Mood mood)
{
    if (!lastSum || std::memcmp(&date, &lastDate, sizeof date) != 0) {
        PeriodKey key = KeyOf(period, date);
        lastSum = &periods.try_emplace(std::move(key.order), std::move(key.label), MoodSum{})
                       .first->second.second;
        lastDate = date;
    }
    lastSum->Add(mood);
}

std::vector<PeriodMood> PeriodMoods::Rows() const
{
    std::vector<PeriodMood> rows;
    for (const auto& [order, labelled] : periods)
        rows.push_back({labelled.first, labelled.second.count, labelled.second.Average()});
    return rows;
}

std::string MoodSummaryText(const DiaryTotals& totals, Period period,
                            const std::vector<PeriodMood>& rows)
{
    std::string out = CountOf(totals.entries, "entry", "entries") + "\n";
    if (totals.entries > 0)
        out += Windows1252ToUtf8(totals.dateRange.data(), totals.dateRange.size()) + "\n";
    out += totals.average + "\n";
    if (totals.entries == 0)
        return out;
    // The word is the program's class of the average, with its uneven
    // boundaries: not the word of an entry's face, and labelled so.
    out += Formatted("\n%-10s %9s %8s  %-14s  %s\n", PeriodTitle(period), "Entries", "Average",
                     "Average's word", "-2        0        +2");
    for (const PeriodMood& row : rows)
        out += Formatted("%-10s %9s %8.4f  %-14s  %s\n", row.label.c_str(),
                         WithThousands(row.entries).c_str(), static_cast<double>(row.average),
                         AverageMoodWord(row.average), MoodBar(row.average).c_str());
    return out;
}

std::optional<std::string> MoodSummary(Period period)
{
    std::int32_t barCount = 0;
    std::int32_t barMoods[kMaxBars + 1] = {};
    const bool empty = RecomputeMoodStatistics(barCount, barMoods) != 0;
    // Figures over a diary with entries missing would be wrong: none at all.
    if (!DiaryReadFailure().empty())
        return std::nullopt;
    FormatAverageText();
    DiaryTotals totals;
    totals.entries = empty ? 0 : entryCount;
    totals.dateRange = dateRangeText;
    totals.average = averageText;
    if (empty)
        return MoodSummaryText(totals, period, {});
    const std::optional<std::vector<PeriodMood>> rows = MoodsBy(period);
    if (!rows)
        return std::nullopt;
    return MoodSummaryText(totals, period, *rows);
}

std::optional<std::vector<PeriodMood>> MoodsBy(Period period)
{
    PeriodMoods periods(period);
    ForEachEntry([&] { periods.Add(theDiary.currentHeader.date, theDiary.currentHeader.mood); });
    if (!DiaryReadFailure().empty())
        return std::nullopt;
    return periods.Rows();
}

namespace {

struct PlotPoint {
    std::string month;  // "1999-01"
    Mood mood;
};

struct AxisMark {
    std::size_t first;  // the first entry of the month or year
    std::string label;
};

// Averages are written beside their markers up to this many months.
constexpr std::size_t kLabelledAverages = 24;

// Where each month begins ("Jan 1999"), or, over more months than that, each
// year; over many years only every few years, so that labels never crowd.
std::vector<AxisMark> AxisMarks(const std::vector<PlotPoint>& points)
{
    std::vector<AxisMark> byMonth;
    std::vector<AxisMark> byYear;
    for (std::size_t i = 0; i < points.size(); ++i) {
        const std::string& month = points[i].month;
        if (i > 0 && month == points[i - 1].month)
            continue;
        const int number = month.size() == 7 ? std::atoi(month.c_str() + 5) : 0;
        byMonth.push_back({i, number >= 1 && number <= 12
                                  ? std::string(kMonthTexts[number - 1]) + " " + month.substr(0, 4)
                                  : month});
        if (byYear.empty() || points[byYear.back().first].month.substr(0, 4) != month.substr(0, 4))
            byYear.push_back({i, month.substr(0, 4)});
    }
    if (byMonth.size() <= 12)
        return byMonth;
    constexpr std::size_t kMostLabels = 15;
    const std::size_t every = (byYear.size() + kMostLabels - 1) / kMostLabels;
    std::vector<AxisMark> marks;
    for (std::size_t i = 0; i < byYear.size(); i += every)
        marks.push_back(byYear[i]);
    return marks;
}

}  // namespace

std::string PlotMoods(const std::string& svgFile)
{
    using Point = PlotPoint;
    std::vector<Point> points;
    ForEachEntry([&] {
        points.push_back(
            {MonthKey(theDiary.currentHeader.date).label, theDiary.currentHeader.mood});
    });
    if (const std::string failure = DiaryReadFailure(); !failure.empty())
        return failure;

    constexpr double kWidth = 1000, kHeight = 400, kLeft = 60, kRight = 20, kTop = 40, kBottom = 30;
    const double plotWidth = kWidth - kLeft - kRight;
    const double plotHeight = kHeight - kTop - kBottom;
    const double step =
        points.size() > 1 ? plotWidth / static_cast<double>(points.size() - 1) : 0.0;
    auto x = [&](std::size_t i) {
        return kLeft + step * static_cast<double>(i) + (points.size() == 1 ? plotWidth / 2 : 0.0);
    };
    auto y = [&](double mood) {
        return kTop + (2.0 - std::clamp(mood, -2.0, 2.0)) * plotHeight / 4.0;
    };

    return WriteReplacing(svgFile, [&](std::FILE* out) {
        std::fprintf(out,
                     "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                     "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"%.0f\" height=\"%.0f\" "
                     "viewBox=\"0 0 %.0f %.0f\">\n"
                     "<title>Mood of every entry and the monthly average</title>\n"
                     "<rect width=\"100%%\" height=\"100%%\" fill=\"#d0d8e0\"/>\n",
                     kWidth, kHeight, kWidth, kHeight);
        std::fprintf(
            out,
            "<text x=\"%.0f\" y=\"24\" font-family=\"sans-serif\" font-size=\"14\">%s</text>\n",
            kLeft,
            XmlText("Mood of every entry (dots) and the monthly average (squares on a line), " +
                    CountOf(static_cast<std::int64_t>(points.size()), "entry", "entries"))
                .c_str());
        for (int mood = -2; mood <= 2; ++mood)
            std::fprintf(
                out,
                "<line x1=\"%.0f\" y1=\"%.1f\" x2=\"%.0f\" y2=\"%.1f\" stroke=\"#808080\" "
                "stroke-width=\"%s\"/>\n"
                "<text x=\"%.0f\" y=\"%.1f\" font-family=\"sans-serif\" font-size=\"12\" "
                "text-anchor=\"end\">%s</text>\n",
                kLeft, y(mood), kWidth - kRight, y(mood), mood == 0 ? "1" : "0.5", kLeft - 8,
                y(mood) + 4,
                mood == 0 ? "0"
                          : (mood > 0 ? "+" + std::to_string(mood) : std::to_string(mood)).c_str());
        // The x axis: a tick and a label where each month begins, or each year
        // when there are too many months to name.
        const std::vector<AxisMark> marks = AxisMarks(points);
        for (const AxisMark& mark : marks)
            std::fprintf(
                out,
                "<line x1=\"%.2f\" y1=\"%.0f\" x2=\"%.2f\" y2=\"%.0f\" stroke=\"#606060\"/>\n"
                "<text x=\"%.2f\" y=\"%.0f\" font-family=\"sans-serif\" font-size=\"11\" "
                "text-anchor=\"middle\">%s</text>\n",
                x(mark.first), kHeight - kBottom, x(mark.first), kHeight - kBottom + 5,
                x(mark.first), kHeight - kBottom + 18, XmlText(mark.label).c_str());
        // A dark outline on every dot, so that the white of mood 0 stands out.
        std::fprintf(out, "<g stroke=\"#202020\" stroke-width=\"1\">\n");
        for (std::size_t i = 0; i < points.size(); ++i) {
            const Mood mood = points[i].mood;
            std::fprintf(out, "<circle cx=\"%.2f\" cy=\"%.1f\" r=\"2.5\" fill=\"%s\"/>\n", x(i),
                         y(mood), MoodSvgColour(mood).c_str());
        }
        std::fprintf(out, "</g>\n");
        struct Average {
            double x;
            double mood;
        };
        std::vector<Average> averages;
        for (std::size_t first = 0; first < points.size();) {
            std::size_t last = first;
            MoodSum sum;
            while (last < points.size() && points[last].month == points[first].month)
                sum.Add(points[last++].mood);
            averages.push_back({(x(first) + x(last - 1)) / 2, static_cast<double>(sum.Average())});
            first = last;
        }
        // Each month's average as a marker on the line; with few months its value beside it,
        // so that even a single month shows its average.
        for (const Average& average : averages) {
            std::fprintf(
                out, "<rect x=\"%.2f\" y=\"%.1f\" width=\"7\" height=\"7\" fill=\"#0000c0\"/>\n",
                average.x - 3.5, y(average.mood) - 3.5);
            if (averages.size() <= kLabelledAverages)
                std::fprintf(
                    out,
                    "<text x=\"%.2f\" y=\"%.1f\" font-family=\"sans-serif\" "
                    "font-size=\"11\" fill=\"#0000c0\" text-anchor=\"middle\">%+.2f</text>\n",
                    average.x, y(average.mood) - 8, average.mood);
        }
        std::fprintf(out,
                     "<polyline fill=\"none\" stroke=\"#0000c0\" stroke-width=\"2\" points=\"");
        for (const Average& average : averages)
            std::fprintf(out, "%.2f,%.1f ", average.x, y(average.mood));
        std::fprintf(out, "\"/>\n</svg>\n");
        return std::ferror(out) == 0;
    });
}

#include "tool/mood_summary.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <vector>

#include "graph/mood_statistics.h"
#include "store/mood.h"
#include "tool/entry_fields.h"
#include "tool/file_replace.h"
#include "tool/number_text.h"
#include "tool/windows_1252.h"

namespace {

const char* const kWeekdayNames[7] = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                      "Thursday", "Friday", "Saturday"};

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
    bool operator<(const PeriodKey& other) const { return order < other.order; }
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

bool WriteMoodSummary(Period period, std::FILE* out)
{
    std::int32_t barCount = 0;
    std::int32_t barMoods[kMaxBars + 1] = {};
    graphDirty = 1;
    const bool empty = UpdateMoodStatistics(barCount, barMoods) != 0;
    // Figures over a diary with entries missing would be wrong: none at all.
    if (!DiaryReadFailure().empty())
        return false;
    FormatAverageText();
    std::fprintf(out, "%s\n", CountOf(empty ? 0 : entryCount, "entry", "entries").c_str());
    if (!empty)
        std::fprintf(out, "%s\n",
                     Windows1252ToUtf8(dateRangeText, std::strlen(dateRangeText)).c_str());
    std::fprintf(out, "%s\n", averageText);
    if (empty)
        return std::ferror(out) == 0;

    std::map<PeriodKey, MoodSum> periods;
    ForEachEntry([&] {
        periods[KeyOf(period, theDiary.currentHeader.date)].Add(theDiary.currentHeader.mood);
    });
    if (!DiaryReadFailure().empty())
        return false;
    std::fprintf(out, "\n%-10s %9s %8s  %-9s  %s\n", PeriodTitle(period), "Entries", "Average",
                 "Word", "-2        0        +2");
    for (const auto& [key, sum] : periods) {
        const float average = sum.Average();
        std::fprintf(out, "%-10s %9s %8.4f  %-9s  %s\n", key.label.c_str(),
                     WithThousands(sum.count).c_str(), static_cast<double>(average),
                     AverageMoodWord(average), MoodBar(average).c_str());
    }
    return std::ferror(out) == 0;
}

std::string PlotMoods(const std::string& svgFile)
{
    struct Point {
        std::string month;
        Mood mood;
    };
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
            XmlText("Mood of every entry (dots) and the monthly average (line), " +
                    CountOf(static_cast<std::int64_t>(points.size()), "entry", "entries"))
                .c_str());
        for (int mood = -2; mood <= 2; ++mood)
            std::fprintf(out,
                         "<line x1=\"%.0f\" y1=\"%.1f\" x2=\"%.0f\" y2=\"%.1f\" stroke=\"#808080\" "
                         "stroke-width=\"%s\"/>\n"
                         "<text x=\"%.0f\" y=\"%.1f\" font-family=\"sans-serif\" font-size=\"12\" "
                         "text-anchor=\"end\">%+d</text>\n",
                         kLeft, y(mood), kWidth - kRight, y(mood), mood == 0 ? "1" : "0.5",
                         kLeft - 8, y(mood) + 4, mood);
        std::fprintf(out, "<g stroke=\"#303030\" stroke-width=\"0.3\">\n");
        for (std::size_t i = 0; i < points.size(); ++i) {
            const Mood mood = points[i].mood;
            std::fprintf(out, "<circle cx=\"%.2f\" cy=\"%.1f\" r=\"2.5\" fill=\"%s\"/>\n", x(i),
                         y(mood), MoodSvgColour(mood).c_str());
        }
        std::fprintf(
            out, "</g>\n<polyline fill=\"none\" stroke=\"#0000c0\" stroke-width=\"2\" points=\"");
        for (std::size_t first = 0; first < points.size();) {
            std::size_t last = first;
            MoodSum sum;
            while (last < points.size() && points[last].month == points[first].month)
                sum.Add(points[last++].mood);
            std::fprintf(out, "%.2f,%.1f ", (x(first) + x(last - 1)) / 2,
                         y(static_cast<double>(sum.Average())));
            first = last;
        }
        std::fprintf(out, "\"/>\n</svg>\n");
        return std::ferror(out) == 0;
    });
}

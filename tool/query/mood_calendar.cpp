#include "tool/query/mood_calendar.h"

#include <cstdio>
#include <vector>

#include "store/mood.h"
#include "tool/entries/entry_fields.h"
#include "tool/files/file_replace.h"
#include "tool/text/number_text.h"

namespace {

// The geometry, in pixels.
constexpr int kCell = 12;
constexpr int kPitch = 15;     // from one cell to the next
constexpr int kLeft = 44;      // room for the weekday names
constexpr int kTitle = 34;     // the picture's title line
constexpr int kYearHead = 38;  // a year's name and its month names above its cells
constexpr int kYearGap = 22;   // between two years
constexpr int kLegend = 44;
constexpr int kWidth = kLeft + kCalendarWeeks * kPitch + 16;
constexpr int kYearHeight = kYearHead + 7 * kPitch + kYearGap;
constexpr const char* kBackground = "#dde3ea";
constexpr const char* kFont = "font-family=\"DejaVu Sans, Verdana, sans-serif\"";

void DrawYear(std::FILE* out, const WritingDays& gathered, int year, int top)
{
    const YearFigures figures = FiguresOfYear(gathered, year);
    std::fprintf(out,
                 "<g class=\"year\" data-year=\"%d\">\n"
                 "<text x=\"%d\" y=\"%d\" %s font-size=\"15\" font-weight=\"bold\">%d</text>\n"
                 "<text x=\"%d\" y=\"%d\" %s font-size=\"12\" fill=\"#404850\">%s on %s</text>\n",
                 year, kLeft, top + 15, kFont, year, kLeft + 44, top + 15, kFont,
                 CountOf(figures.entries, "entry", "entries").c_str(),
                 CountOf(figures.daysWritten, "day", "days").c_str());
    const int cellsTop = top + kYearHead;
    for (int month = 1; month <= 12; ++month)
        std::fprintf(out, "<text x=\"%d\" y=\"%d\" %s font-size=\"11\">%s</text>\n",
                     kLeft + WeekColumn({year, month, 1}) * kPitch, cellsTop - 5, kFont,
                     kMonthTexts[month - 1]);
    for (int weekday = 0; weekday < 7; ++weekday)
        std::fprintf(
            out, "<text x=\"%d\" y=\"%d\" %s font-size=\"10\" fill=\"#404850\">%s</text>\n",
            kLeft - 32, cellsTop + weekday * kPitch + kCell - 2, kFont, kWeekdayTexts[weekday]);
    // A stepped line between each month and the next, in the gaps between the cells.
    for (int month = 2; month <= 12; ++month) {
        const CalendarDay first{year, month, 1};
        const double x = kLeft + WeekColumn(first) * kPitch - (kPitch - kCell) / 2.0;
        const double step = cellsTop + first.Weekday() * kPitch - (kPitch - kCell) / 2.0;
        const double bottom = cellsTop + 7 * kPitch - (kPitch - kCell) / 2.0;
        std::fprintf(out,
                     "<path d=\"M%.1f %.1f V%.1f H%.1f V%.1f\" fill=\"none\" stroke=\"#7d8793\" "
                     "stroke-width=\"1\"/>\n",
                     first.Weekday() == 0 ? x : x + kPitch, cellsTop - (kPitch - kCell) / 2.0, step,
                     x, bottom);
    }
    const std::int64_t last = CalendarDay{year, 12, 31}.Number();
    for (std::int64_t number = CalendarDay{year, 1, 1}.Number(); number <= last; ++number) {
        const CalendarDay day = CalendarDay::FromNumber(number);
        const int x = kLeft + WeekColumn(day) * kPitch;
        const int y = cellsTop + day.Weekday() * kPitch;
        const auto found = gathered.days.find(number);
        if (found == gathered.days.end()) {
            std::fprintf(out,
                         "<rect class=\"day\" data-date=\"%s\" x=\"%d\" y=\"%d\" width=\"%d\" "
                         "height=\"%d\" rx=\"2\" fill=\"none\" stroke=\"#b4bcc6\" "
                         "stroke-width=\"1\"><title>%s: no entry</title></rect>\n",
                         day.Iso().c_str(), x, y, kCell, kCell, day.Iso().c_str());
            continue;
        }
        const std::optional<Mood> face = DayFace(found->second);
        std::fprintf(out,
                     "<rect class=\"day\" data-date=\"%s\" x=\"%d\" y=\"%d\" width=\"%d\" "
                     "height=\"%d\" rx=\"2\" fill=\"%s\" stroke=\"#303030\" "
                     "stroke-width=\"1\"><title>%s: %s%s%s</title></rect>\n",
                     day.Iso().c_str(), x, y, kCell, kCell,
                     face ? MoodSvgColour(*face).c_str() : kNoFaceSvgColour, day.Iso().c_str(),
                     DayMoodText(found->second).c_str(), face ? ", " : "",
                     face ? FindMoodFace(*face)->word : "");
    }
    std::fprintf(out, "</g>\n");
}

void DrawLegend(std::FILE* out, int top)
{
    std::fprintf(out, "<g class=\"legend\">\n");
    int x = kLeft;
    for (const MoodFace& face : kMoodFaces) {
        std::fprintf(out,
                     "<rect x=\"%d\" y=\"%d\" width=\"%d\" height=\"%d\" rx=\"2\" fill=\"%s\" "
                     "stroke=\"#303030\" stroke-width=\"1\"/>\n"
                     "<text x=\"%d\" y=\"%d\" %s font-size=\"12\">%s</text>\n",
                     x, top, kCell, kCell, MoodSvgColour(face.value).c_str(), x + kCell + 5,
                     top + kCell - 1, kFont, face.word);
        x += 100;
    }
    std::fprintf(out,
                 "<rect x=\"%d\" y=\"%d\" width=\"%d\" height=\"%d\" rx=\"2\" fill=\"none\" "
                 "stroke=\"#b4bcc6\" stroke-width=\"1\"/>\n"
                 "<text x=\"%d\" y=\"%d\" %s font-size=\"12\">no entry</text>\n"
                 "<text x=\"%d\" y=\"%d\" %s font-size=\"11\" fill=\"#404850\">A day of several "
                 "entries takes the face of their average, by the program's words for an "
                 "average.</text>\n</g>\n",
                 x, top, kCell, kCell, x + kCell + 5, top + kCell - 1, kFont, kLeft,
                 top + kCell + 20, kFont);
}

}  // namespace

std::optional<Mood> DayFace(const DayMoods& day)
{
    if (day.entries == 1)
        return FindMoodFace(static_cast<Mood>(day.moodSum)) ? std::optional<Mood>(day.moodSum)
                                                            : std::nullopt;
    const float average = day.Average();
    if (average < -2.0f || average > 2.0f)
        return std::nullopt;
    return AverageMoodFace(average);
}

int WeekColumn(const CalendarDay& day)
{
    const CalendarDay january1{day.year, 1, 1};
    return static_cast<int>((day.Number() - january1.Number() + january1.Weekday()) / 7);
}

std::string DayMoodText(const DayMoods& day)
{
    char text[96];
    if (day.entries == 1)
        std::snprintf(text, sizeof text, "1 entry, mood %+d", static_cast<int>(day.moodSum));
    else
        std::snprintf(text, sizeof text, "%lld entries, average mood %+.2f",
                      static_cast<long long>(day.entries), static_cast<double>(day.Average()));
    return text;
}

YearFigures FiguresOfYear(const WritingDays& gathered, int year)
{
    YearFigures figures;
    const auto first = gathered.days.lower_bound(CalendarDay{year, 1, 1}.Number());
    const auto end = gathered.days.upper_bound(CalendarDay{year, 12, 31}.Number());
    for (auto day = first; day != end; ++day) {
        ++figures.daysWritten;
        figures.entries += day->second.entries;
    }
    return figures;
}

std::string DrawMoodCalendar(const WritingDays& gathered, std::optional<int> year,
                             const std::string& svgFile)
{
    std::vector<int> years;
    if (year) {
        years.push_back(*year);
    } else if (gathered.days.empty()) {
        years.push_back(Today().year);
    } else {
        const int newest = CalendarDay::FromNumber(gathered.days.rbegin()->first).year;
        const int oldest = CalendarDay::FromNumber(gathered.days.begin()->first).year;
        for (int each = newest; each >= oldest; --each)
            years.push_back(each);
    }
    const int height = kTitle + static_cast<int>(years.size()) * kYearHeight + kLegend;
    return WriteReplacing(svgFile, [&](std::FILE* out) {
        std::fprintf(out,
                     "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                     "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"%d\" height=\"%d\" "
                     "viewBox=\"0 0 %d %d\">\n"
                     "<title>Mood calendar</title>\n"
                     "<rect width=\"100%%\" height=\"100%%\" fill=\"%s\"/>\n"
                     "<text x=\"%d\" y=\"22\" %s font-size=\"16\">Mood calendar: each day in "
                     "the colour of its face</text>\n",
                     kWidth, height, kWidth, height, kBackground, kLeft, kFont);
        int top = kTitle;
        for (const int each : years) {
            DrawYear(out, gathered, each, top);
            top += kYearHeight;
        }
        DrawLegend(out, top);
        std::fprintf(out, "</svg>\n");
        return std::ferror(out) == 0;
    });
}

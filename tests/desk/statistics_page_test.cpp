// The Statistics page on a real diary: its figures against what the tool's
// `stats` prints for the same diary, the bars read back from the pixels, and
// what a screen reader reads.
#include <windows.h>

#include <gtest/gtest.h>
#include <oleacc.h>

#include <cstdio>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

#include "desk/desk_ids.h"
#include "desk/mood_bars.h"
#include "desk/mood_marks.h"
#include "desk/statistics_page.h"
#include "desk/store_access.h"
#include "store/mood.h"
#include "tests/desk/desk_on_diary.h"
#include "tests/gui_support/accessibility.h"
#include "tests/gui_support/gui_support.h"
#include "tests/tool/tool_runner.h"
#include "tool/time/calendar_day.h"

namespace {

std::string JrnlDate(const CalendarDay& day) { return day.Iso(); }

// Months and weekdays of every kind of average, and a run that goes on
// today (the tool and the page both count it from today).
std::string Journal()
{
    const CalendarDay today = Today();
    std::string journal =
        "[2024-02-29 09:00] Leap day tea\nTea in the garden.\n\n"
        "[2025-01-04 10:00] Work\nA long day.\n@mood_minus1\n\n"
        "[2025-01-05 10:00] Rain\nAll day.\n@mood_minus2\n\n"
        "[2025-01-06 10:00] Better\nSun again.\n@mood_plus1\n\n"
        "[2025-01-07 10:00] Plain\nNothing much.\n\n"
        "[2025-03-10 08:00] Morning\nA letter came.\n@mood_plus2\n\n"
        "[2025-03-10 20:00] Evening\nAnswered it.\n@mood_plus1\n\n";
    for (int back = 2; back >= 0; --back)
        journal += "[" + JrnlDate(CalendarDay::FromNumber(today.Number() - back)) +
                   " 07:00] Lately\nStill writing.\n@mood_plus2\n\n";
    return journal;
}

// The rows of the table `stats` prints under the header starting `title`.
std::vector<PeriodMood> TableOf(const std::string& out, const std::string& title)
{
    std::vector<PeriodMood> rows;
    std::istringstream lines(out);
    std::string line;
    bool inTable = false;
    while (std::getline(lines, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (!inTable) {
            inTable = line.rfind(title + " ", 0) == 0 && line.find("Average") != std::string::npos;
            continue;
        }
        if (line.empty())
            break;
        char label[32] = {};
        long long entries = 0;
        float average = 0;
        if (std::sscanf(line.c_str(), "%31s %lld %f", label, &entries, &average) == 3)
            rows.push_back({label, entries, average});
    }
    return rows;
}

class StatisticsPageTest : public DeskOnDiary {
protected:
    void SetUp() override
    {
        OpenDesk(Journal());
        if (HasFatalFailure())
            return;
        page = &ShowPage<StatisticsPage>("Statistics");
        ASSERT_TRUE(gui_test::PumpUntil([this] { return !page->Working(); }, 10000));
    }

    HWND Control(int id) const { return GetDlgItem(page->window, id); }

    StatisticsPage* page = nullptr;
};

void ExpectSameRows(const std::vector<PeriodMood>& tool, const std::vector<PeriodMood>& shown)
{
    ASSERT_EQ(tool.size(), shown.size());
    for (std::size_t row = 0; row < tool.size(); ++row) {
        EXPECT_EQ(tool[row].label, shown[row].label);
        EXPECT_EQ(tool[row].entries, shown[row].entries) << tool[row].label;
        EXPECT_NEAR(tool[row].average, shown[row].average, 0.00005) << tool[row].label;
    }
}

TEST_F(StatisticsPageTest, TheFiguresAreTheToolsForTheSameDiary)
{
    const ToolRun byMonth = RunTool({"stats"}, 60);
    ASSERT_EQ(0, byMonth.status) << byMonth.err;
    const ToolRun byWeekday = RunTool({"stats", "--by", "weekday"}, 60);
    ASSERT_EQ(0, byWeekday.status) << byWeekday.err;

    // Every part of the summary is printed so by the tool.
    std::string shown = gui_test::WindowText(Control(IDC_STATS_SUMMARY));
    for (std::size_t at; (at = shown.find('\r')) != std::string::npos;)
        shown.erase(at, 1);
    std::string printed = byMonth.out;
    for (std::size_t at; (at = printed.find('\r')) != std::string::npos;)
        printed.erase(at, 1);
    std::size_t parts = 0;
    for (std::size_t from = 0; from < shown.size(); ++parts) {
        std::size_t end = shown.find("\n\n", from);
        if (end == std::string::npos)
            end = shown.size();
        const std::string part = shown.substr(from, end - from);
        EXPECT_NE(std::string::npos, printed.find(part)) << part << "\n---\n" << printed;
        from = end + 2;
    }
    EXPECT_EQ(4u, parts) << "the summary, the days written on, two tables";
    EXPECT_EQ(0u, shown.find("10 entries\n")) << shown;
    EXPECT_NE(std::string::npos, shown.find("Current run: 3 days")) << shown;
    EXPECT_NE(std::string::npos, shown.find("Longest run: 4 days, 2025-01-04 to 2025-01-07"));

    ExpectSameRows(TableOf(byMonth.out, "Month"), page->Figures().months);
    ExpectSameRows(TableOf(byWeekday.out, "Weekday"), page->Figures().weekdays);
}

TEST_F(StatisticsPageTest, EachBarIsDrawnInItsAveragesFaceAboveOrBelowTheMiddleLine)
{
    const std::vector<PeriodMood>& months = page->Figures().months;
    ASSERT_GE(months.size(), 3u);
    const SIZE size{600, 200};
    gui_test::MemoryCanvas canvas(size.cx, size.cy);
    PaintMoodBars(canvas.dc(), size, months, false);
    const BarChartGeometry at(size, months.size());
    const int middle = at.HeightOf(0.0f);
    for (std::size_t index = 0; index < months.size(); ++index) {
        SCOPED_TRACE(months[index].label);
        const RECT bar = at.BarOf(index, months[index].average);
        EXPECT_EQ(FaceColour(AverageMoodFace(months[index].average)),
                  canvas.Pixel((bar.left + bar.right) / 2, (bar.top + bar.bottom) / 2));
        if (months[index].average > 0.1f) {
            EXPECT_LE(bar.bottom, middle + 1);
        } else if (months[index].average < -0.1f) {
            EXPECT_GE(bar.top, middle);
        }
    }
    // 2025-01 averages -0.5 (Bad), drawn below the line, a quarter of the way to -2.
    const RECT january = at.BarOf(1, months[1].average);
    EXPECT_EQ("2025-01", months[1].label);
    EXPECT_NEAR(at.HeightOf(-0.5f) - middle, january.bottom - january.top, 1);

    // The window paints the same chart at its own size.
    RECT client;
    GetClientRect(Control(IDC_STATS_WEEKDAYS), &client);
    const std::vector<PeriodMood>& weekdays = page->Figures().weekdays;
    const RECT bar = BarChartGeometry({client.right, client.bottom}, weekdays.size())
                         .BarOf(0, weekdays[0].average);
    const gui_test::PixelGrid shown = gui_test::ReadClientPixels(Control(IDC_STATS_WEEKDAYS));
    EXPECT_EQ(FaceColour(AverageMoodFace(weekdays[0].average)),
              shown.At((bar.left + bar.right) / 2, (bar.top + bar.bottom) / 2));
}

TEST_F(StatisticsPageTest, AScreenReaderReadsTheBarsAsListsOfPeriodsWithTheirMoods)
{
    const gui_test::AccessibleReading summary =
        gui_test::ReadAccessible(Control(IDC_STATS_SUMMARY));
    EXPECT_EQ("Summary", summary.name);
    EXPECT_EQ(ROLE_SYSTEM_TEXT, summary.role);
    const gui_test::AccessibleReading months = gui_test::ReadAccessible(Control(IDC_STATS_MONTHS));
    EXPECT_EQ("Moods per month", months.name);
    EXPECT_EQ(ROLE_SYSTEM_LIST, months.role);
    ASSERT_GE(months.items.size(), 3u);
    EXPECT_EQ("2024-02: 1 entry, average +0.00, Neutral", months.items[0]);
    EXPECT_EQ("2025-01: 4 entries, average -0.50, Bad", months.items[1]);
    const gui_test::AccessibleReading weekdays =
        gui_test::ReadAccessible(Control(IDC_STATS_WEEKDAYS));
    EXPECT_EQ("Moods per weekday", weekdays.name);
    ASSERT_EQ(page->Figures().weekdays.size(), weekdays.items.size());
    EXPECT_EQ(BarLine(page->Figures().weekdays[0]), weekdays.items[0]);
}

// Tab reaches each chart; the arrows, Home and End move its selected bar,
// which is drawn shaded and is what a screen reader reads as the chart's value.
TEST_F(StatisticsPageTest, TabReachesEachChartAndTheArrowsMoveTheBarAReaderReads)
{
    const std::vector<PeriodMood>& months = page->Figures().months;
    ASSERT_GE(months.size(), 3u);
    HWND chart = Control(IDC_STATS_MONTHS);
    SetFocus(Control(IDC_STATS_SUMMARY));
    PressKey(Control(IDC_STATS_SUMMARY), VK_TAB);
    ASSERT_EQ(chart, GetFocus()) << "Tab from the summary (a multi-line edit)";
    EXPECT_EQ(static_cast<int>(months.size()) - 1, page->SelectedMonth()) << "the newest month";
    gui_test::AccessibleReading read = gui_test::ReadAccessible(chart);
    EXPECT_EQ("Moods per month", read.name);
    EXPECT_EQ(BarLine(months.back()), read.value);

    const int last = static_cast<int>(months.size()) - 1;
    const struct {
        WPARAM key;
        int bar;
    } moves[] = {{VK_HOME, 0},      {VK_LEFT, 0}, {VK_END, last}, {VK_RIGHT, last},
                 {VK_UP, last - 1}, {VK_HOME, 0}, {VK_RIGHT, 1}};
    for (const auto& move : moves) {
        PressKey(chart, move.key);
        SCOPED_TRACE(move.key);
        ASSERT_EQ(move.bar, page->SelectedMonth());
        read = gui_test::ReadAccessible(chart);
        EXPECT_EQ(BarLine(months[static_cast<std::size_t>(move.bar)]), read.value);
        ASSERT_EQ(months.size(), read.itemStates.size());
        for (std::size_t bar = 0; bar < months.size(); ++bar)
            EXPECT_EQ(static_cast<int>(bar) == move.bar,
                      (read.itemStates[bar] & STATE_SYSTEM_SELECTED) != 0)
                << bar;
    }
    EXPECT_EQ("2025-01: 4 entries, average -0.50, Bad", read.value);

    // Above both bars (+0.00 and -0.50) only the selected one's column is shaded.
    UpdateWindow(chart);
    RECT client;
    GetClientRect(chart, &client);
    const BarChartGeometry at({client.right, client.bottom}, months.size());
    const gui_test::PixelGrid shown = gui_test::ReadClientPixels(chart);
    const int y = at.HeightOf(1.5f);
    const RECT first = at.ColumnOf(0), second = at.ColumnOf(1);
    EXPECT_NE(shown.At((first.left + first.right) / 2, y),
              shown.At((second.left + second.right) / 2, y));
    EXPECT_EQ(shown.At((first.left + first.right) / 2, y), shown.At(first.left + 1, y));

    PressKey(chart, VK_TAB);
    ASSERT_EQ(Control(IDC_STATS_WEEKDAYS), GetFocus());
    PressKey(Control(IDC_STATS_WEEKDAYS), VK_END);
    EXPECT_EQ(BarLine(page->Figures().weekdays.back()),
              gui_test::ReadAccessible(Control(IDC_STATS_WEEKDAYS)).value);
}

// A count waiting for the store (another page's long work holds it) stops at
// Cancel: the figures counted before stay, and the next Refresh counts again.
TEST_F(StatisticsPageTest, CancelStopsACountAndKeepsTheFiguresBefore)
{
    const std::string summary = gui_test::WindowText(Control(IDC_STATS_SUMMARY));
    const std::size_t months = page->Figures().months.size();
    {
        const std::lock_guard<std::mutex> otherWork(StoreInUse());
        page->Refresh();
        ASSERT_TRUE(page->Working());
        EXPECT_TRUE(IsWindowEnabled(Control(IDC_STATS_CANCEL)));
        SetFocus(Control(IDC_STATS_CANCEL));  // pressed from the keyboard
        SendMessageA(page->window, WM_COMMAND, MAKEWPARAM(IDC_STATS_CANCEL, BN_CLICKED), 0);
        ASSERT_TRUE(gui_test::PumpUntil([this] { return !page->Working(); }, 10000));
    }
    EXPECT_FALSE(IsWindowEnabled(Control(IDC_STATS_CANCEL)));
    ASSERT_NE(nullptr, GetFocus()) << "the focus went on from the greyed Cancel";
    EXPECT_TRUE(IsWindowEnabled(GetFocus()));
    EXPECT_TRUE(IsChild(desk->m_hWnd, GetFocus()));
    EXPECT_EQ(summary, gui_test::WindowText(Control(IDC_STATS_SUMMARY)));
    EXPECT_EQ(months, page->Figures().months.size());

    page->Refresh();
    ASSERT_TRUE(gui_test::PumpUntil([this] { return !page->Working(); }, 10000));
    EXPECT_EQ(summary, gui_test::WindowText(Control(IDC_STATS_SUMMARY)));
}

}  // namespace

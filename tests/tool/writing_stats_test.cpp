// `stats`: days written on, runs across a year's end and a leap day, words per
// month, and the mood calendar read back cell by cell from its SVG.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "tests/tool/tool_fixture.h"
#include "tool/time/calendar_day.h"
#include "tool/query/diary_statistics.h"
#include "tool/query/mood_calendar.h"
#include "tool/query/writing_runs.h"

using testing_support::ReadFileBytes;
using testing_support::UtcTime;

namespace {

struct DayEntry {
    const char* day;  // YYYY-MM-DD
    Mood mood;
    const char* text;
};

// Two runs: five days across the end of 2023, five across Feb 29 2024; some
// days hold several entries.
const DayEntry kEntries[] = {
    {"2023-12-29", 1, "one two three"},
    {"2023-12-30", 1, "four"},
    {"2023-12-31", 2, "five six"},
    {"2023-12-31", 1, "seven\r\neight"},
    {"2024-01-01", 0, ""},
    {"2024-01-02", 1, "nine"},
    {"2024-01-02", -1, "ten  eleven"},
    {"2024-02-27", -1, "a"},
    {"2024-02-28", -1, "b"},
    {"2024-02-29", -1, "c"},
    {"2024-02-29", -1, "d"},
    {"2024-03-01", 1, "e"},
    {"2024-03-01", 0, "f"},
    {"2024-03-02", -2, "g"},
};

// The colour each day with entries is drawn in: one entry, its face; several,
// the face of the program's word for their average.
const std::map<std::string, std::string> kFills = {
    {"2023-12-29", "#ffff00"}, {"2023-12-30", "#ffff00"},
    {"2023-12-31", "#00ff00"},                             // +2 and +1: 1.5, Happy
    {"2024-01-01", "#ffffff"}, {"2024-01-02", "#ffffff"},  // +1 and -1: 0.0, Neutral
    {"2024-02-27", "#93938c"}, {"2024-02-28", "#93938c"},
    {"2024-02-29", "#5c5c5c"},  // -1 and -1: -1.0, Depressed
    {"2024-03-01", "#ffff00"},  // +1 and 0: 0.5, Good
    {"2024-03-02", "#5c5c5c"},
};

class WritingStatsTest : public ToolTest {
protected:
    void AddAt(const CalendarDay& day, Mood mood, const std::string& text, int hour)
    {
        ASSERT_EQ(AddEntry(text, mood, UtcTime(day.year, day.month, day.day, hour, 0, 0)), 0);
    }
    void MakeFixture()
    {
        int hour = 0;
        for (const DayEntry& entry : kEntries)
            AddAt(*ParseDay(entry.day), entry.mood, entry.text, hour++ % 24);
    }
    std::string PictureName() const { return folder.string() + "-calendar.svg"; }
    void TearDown() override
    {
        std::filesystem::remove(PictureName());
        ToolTest::TearDown();
    }
};

std::string Line(const std::string& output, const std::string& start)
{
    const std::size_t at = output.find("\n" + start);
    if (at == std::string::npos)
        return "";
    return output.substr(at + 1, output.find('\n', at + 1) - at - 1);
}

TEST_F(WritingStatsTest, DaysRunsAndWordsPerMonth)
{
    MakeFixture();
    // The tool's today is the test's: both read the clock in UTC.
    const CalendarDay today = CalendarDay::FromNumber(std::time(nullptr) / 86400);
    AddAt(CalendarDay::FromNumber(today.Number() - 2), 0, "x", 12);
    AddAt(CalendarDay::FromNumber(today.Number() - 1), 0, "x", 12);
    theDiary.CloseFiles();

    const ToolRun run = Tool({"stats"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(Line(run.out, "Days written on:"), "Days written on: 12");
    // Of the two five-day runs the later is named.
    EXPECT_EQ(Line(run.out, "Longest run:"), "Longest run: 5 days, 2024-02-27 to 2024-03-02");
    EXPECT_EQ(Line(run.out, "Current run:"),
              "Current run: 2 days, " + CalendarDay::FromNumber(today.Number() - 2).Iso() + " to " +
                  CalendarDay::FromNumber(today.Number() - 1).Iso());
    // 62 characters of text in 16 entries.
    EXPECT_EQ(Line(run.out, "Average text length:"), "Average text length: 4 characters");
    const std::string words = run.out.substr(run.out.find("Entries       Words\n"));
    EXPECT_EQ(Line(words, "2023-12 "), "2023-12            4           8");
    EXPECT_EQ(Line(words, "2024-01 "), "2024-01            3           3");
    EXPECT_EQ(Line(words, "2024-02 "), "2024-02            4           4");
}

struct Cell {
    std::string fill;
    double x;
    double y;
};

std::string Attribute(const std::string& element, const std::string& name)
{
    const std::size_t at = element.find(" " + name + "=\"");
    if (at == std::string::npos)
        return "";
    const std::size_t start = at + name.size() + 3;
    return element.substr(start, element.find('"', start) - start);
}

struct Calendar {
    std::vector<int> years;  // in the order drawn
    std::map<std::string, Cell> cells;
    int duplicates = 0;
};

Calendar ReadCalendar(const std::string& svg)
{
    Calendar calendar;
    for (std::size_t at = svg.find('<'); at != std::string::npos; at = svg.find('<', at + 1)) {
        const std::string element = svg.substr(at, svg.find('>', at) - at);
        if (element.rfind("<g class=\"year\"", 0) == 0)
            calendar.years.push_back(std::stoi(Attribute(element, "data-year")));
        if (element.rfind("<rect class=\"day\"", 0) != 0)
            continue;
        const std::string day = Attribute(element, "data-date");
        calendar.duplicates += calendar.cells.count(day) ? 1 : 0;
        calendar.cells[day] = {Attribute(element, "fill"), std::stod(Attribute(element, "x")),
                               std::stod(Attribute(element, "y"))};
    }
    return calendar;
}

TEST_F(WritingStatsTest, CalendarHasACellPerDayInItsMoodsColour)
{
    MakeFixture();
    theDiary.CloseFiles();
    const ToolRun run = Tool({"stats", "--calendar", PictureName()});
    ASSERT_EQ(run.status, 0) << run.err;
    const std::string svg = ReadFileBytes(PictureName());
    const Calendar calendar = ReadCalendar(svg);
    EXPECT_EQ(calendar.years, (std::vector<int>{2024, 2023}));  // newest on top
    EXPECT_EQ(calendar.duplicates, 0);
    EXPECT_EQ(calendar.cells.size(), 366u + 365u);

    std::map<int, double> rowOfWeekday;
    for (int year : {2023, 2024}) {
        const std::int64_t last = CalendarDay{year, 12, 31}.Number();
        for (std::int64_t number = CalendarDay{year, 1, 1}.Number(); number <= last; ++number) {
            const CalendarDay day = CalendarDay::FromNumber(number);
            SCOPED_TRACE(day.Iso());
            ASSERT_EQ(calendar.cells.count(day.Iso()), 1u);
            const Cell& cell = calendar.cells.at(day.Iso());
            const auto fill = kFills.find(day.Iso());
            EXPECT_EQ(cell.fill, fill == kFills.end() ? "none" : fill->second);
            if (number == last)
                continue;
            // Weeks are columns from Sunday down to Saturday: the next day is the
            // cell below, or after Saturday the top of the next column.
            const Cell& next = calendar.cells.at(CalendarDay::FromNumber(number + 1).Iso());
            if (day.Weekday() == 6) {
                EXPECT_GT(next.x, cell.x);
                EXPECT_LT(next.y, cell.y);
            } else {
                EXPECT_EQ(next.x, cell.x);
                EXPECT_GT(next.y, cell.y);
            }
        }
    }
    // Weekdays from the calendar itself: 2024-02-29 was a Thursday, 2023-12-31 a Sunday.
    EXPECT_EQ(calendar.cells.at("2024-02-29").y, calendar.cells.at("2024-02-01").y);
    EXPECT_EQ(calendar.cells.at("2023-12-31").y, calendar.cells.at("2023-01-01").y);
    for (const char* word : {">Depressed<", ">Bad<", ">Neutral<", ">Good<", ">Happy<"})
        EXPECT_NE(svg.find(word), std::string::npos) << word;
#ifndef _WIN32
    const std::string command = "python3 \"" READ_BACK_SCRIPT "\" xml \"" + PictureName() + "\"";
    EXPECT_EQ(std::system(command.c_str()), 0);
#endif

    const ToolRun oneYear = Tool({"stats", "--calendar", PictureName(), "--year", "2023"});
    ASSERT_EQ(oneYear.status, 0) << oneYear.err;
    const Calendar only2023 = ReadCalendar(ReadFileBytes(PictureName()));
    EXPECT_EQ(only2023.years, std::vector<int>{2023});
    EXPECT_EQ(only2023.cells.size(), 365u);

    const ToolRun badYear = Tool({"stats", "--calendar", PictureName(), "--year", "23"});
    EXPECT_EQ(badYear.status, 2);
    EXPECT_NE(badYear.err.find("--year 23"), std::string::npos) << badYear.err;
}

// The one walk a page of statistics takes gives what `stats` counts in its
// several walks: on an empty diary, a sound one, and one with a record that
// points nowhere (its entry reads as the one before).
TEST_F(WritingStatsTest, OneWalkGathersTheFiguresOfStatsSeveralWalks)
{
    const CalendarDay today = CalendarDay::FromNumber(std::time(nullptr) / 86400);
    const struct {
        const char* diary;
        std::int64_t entries;
    } diaries[] = {{"empty", 0}, {"sound", 14}, {"a record pointing nowhere", 15}};
    for (const auto& [diary, entries] : diaries) {
        SCOPED_TRACE(diary);
        if (std::string(diary) == "sound") {
            MakeFixture();
        } else if (std::string(diary) != "empty") {
            std::string index = Index();
            IndexRecord record;
            std::memcpy(&record, index.data() + index.size() - sizeof record, sizeof record);
            record.offset = 1 << 30;
            index.insert(index.size() / 2 - index.size() / 2 % sizeof record,
                         reinterpret_cast<const char*>(&record), sizeof record);
            theDiary.CloseFiles();
            testing_support::WriteFileBytes("TARNWLI.DAT", index);
        }
        testing_support::ReopenDiary();
        const std::optional<DiaryStatistics> gathered = GatherStatistics();
        ASSERT_TRUE(gathered);
        EXPECT_EQ(gathered->totals.entries, entries);
        EXPECT_EQ(MoodSummaryText(gathered->totals, Period::Month, gathered->byMonth),
                  MoodSummary(Period::Month).value_or("none"));
        EXPECT_EQ(MoodSummaryText(gathered->totals, Period::Weekday, gathered->byWeekday),
                  MoodSummary(Period::Weekday).value_or("none"));
        EXPECT_EQ(MoodSummaryText(gathered->totals, Period::Year, RowsBy(*gathered, Period::Year)),
                  MoodSummary(Period::Year).value_or("none"));
        EXPECT_EQ(WritingSummary(gathered->writing, today),
                  WritingSummary(GatherWritingDays(), today));

        std::atomic<bool> stop{true};
        EXPECT_FALSE(GatherStatistics(&stop)) << "a stopped walk has no figures";
        EXPECT_EQ(GatherWritingDays(&stop).entries, 0) << "nor is a day counted";
    }
}

TEST(CountWords, RunsOfAnythingButSpacesTabsLineBreaksAndNoBreakSpaces)
{
    const struct {
        std::string text;
        std::int64_t words;
    } cases[] = {
        {"", 0},           {" \t\r\n\f\v\xA0", 0}, {"one", 1},        {"  one  two ", 2},
        {"one\xA0two", 2}, {"a\tb\r\nc", 3},       {"caf\xE9 au", 2}, {std::string("a\0b", 3), 1}};
    for (const auto& test : cases)
        EXPECT_EQ(CountWords(test.text.data(), test.text.size()), test.words) << test.text;

    // Long texts of the bytes next to the spaces too, against a byte by byte count.
    const std::string bytes =
        std::string(" \t\n\v\f\r\xA0\x08\x0E\x1F\x21\x89\x8D\xA1\x20xy") + std::string(1, '\0');
    std::srand(29);
    for (int round = 0; round < 200; ++round) {
        std::string text(static_cast<std::size_t>(std::rand() % 70), ' ');
        for (char& c : text)
            c = bytes[static_cast<std::size_t>(std::rand()) % bytes.size()];
        std::int64_t expected = 0;
        bool afterSpace = true;
        for (const char c : text) {
            const bool space = std::string(" \t\n\v\f\r\xA0").find(c) != std::string::npos;
            expected += afterSpace && !space ? 1 : 0;
            afterSpace = space;
        }
        EXPECT_EQ(CountWords(text.data(), text.size()), expected) << round;
    }
}

TEST(DayFace, SeveralEntriesTakeTheFaceOfTheirAveragesWord)
{
    struct FaceCase {
        std::vector<Mood> moods;
        std::optional<Mood> face;
    };
    const FaceCase cases[] = {
        {{-2}, -2},  {{1}, 1},    {{-1, -1}, -2}, {{-1, 0}, -1},  {{2, -2}, 0},
        {{1, 0}, 1}, {{1, 1}, 1}, {{2, 1}, 2},    {{1, 1, 2}, 2}, {{5}, std::nullopt},
    };
    for (const FaceCase& test : cases) {
        DayMoods day;
        for (const Mood mood : test.moods)
            day.Add(mood);
        EXPECT_EQ(DayFace(day), test.face) << test.moods.size() << " moods from " << test.moods[0];
    }
}

}  // namespace

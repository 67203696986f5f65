// export and stats: the text format is the program's own export byte for byte,
// the others read back by real parsers, and the statistics are the graph's.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <iterator>
#include <sstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "graph/mood_statistics.h"
#include "store/text_export.h"
#include "tests/tool/tool_fixture.h"

using testing_support::ReadFileBytes;
using testing_support::ReopenDiary;
using testing_support::UtcTime;
using testing_support::WriteFileBytes;

namespace {

// Windows-1252 letters, quotes, commas, line breaks and an empty text: what CSV and JSON must
// carry.
const std::vector<std::string> kTexts = {
    "Hi", "Caf\xe9 na\xefve, \"quoted\"\r\nsecond line\r\n\r\nthird \x80 \x99", "",
    "# not a heading\r\n- not a list *or* _emphasis_", "1999. \x81\x8d\x8f\x90\x9d"};
const std::vector<std::string> kUtf8Texts = {
    "Hi",
    "Caf\xc3\xa9 na\xc3\xafve, \"quoted\"\r\nsecond line\r\n\r\nthird \xe2\x82\xac \xe2\x84\xa2",
    "", "# not a heading\r\n- not a list *or* _emphasis_",
    "1999. \xc2\x81\xc2\x8d\xc2\x8f\xc2\x90\xc2\x9d"};
const char* const kIsoDates[] = {"1999-01-01", "1999-01-02", "1999-01-03", "1999-01-04",
                                 "1999-01-05"};

class ExportTest : public ToolTest {
protected:
    std::string Core()
    {
        ReopenDiary();
        EXPECT_EQ(ExportDiaryToText("core-export.txt"), ExportResult::Written);
        theDiary.CloseFiles();
        const std::string text = ReadFileBytes("core-export.txt");
        std::filesystem::remove("core-export.txt");
        return text;
    }
};

TEST_F(ExportTest, TextIsTheProgramsExportByteForByte)
{
    MakeDiary(kTexts);
    const std::string core = Core();
    const ToolRun toStandardOutput = Tool({"export", "--format", "text"});
    EXPECT_EQ(toStandardOutput.status, 0) << toStandardOutput.err;
    EXPECT_EQ(toStandardOutput.out, core);

    const std::string file =
        (folder.parent_path() / (folder.filename().string() + "-export.txt")).string();
    const ToolRun toFile = Tool({"export", "--format", "text", "--output", file});
    EXPECT_EQ(toFile.status, 0) << toFile.err;
    EXPECT_EQ(ReadFileBytes(file), core);
    std::filesystem::remove(file);
}

TEST_F(ExportTest, JsonParsesBackToTheSameFieldsInUtf8)
{
    MakeDiary(kTexts);
    const ToolRun run = Tool({"export", "--format", "json"});
    ASSERT_EQ(run.status, 0) << run.err;
    const nlohmann::json entries = nlohmann::json::parse(run.out);
    ASSERT_EQ(entries.size(), kTexts.size());
    for (std::size_t i = 0; i < kTexts.size(); ++i) {
        EXPECT_EQ(entries[i]["date"], kIsoDates[i]);
        EXPECT_EQ(entries[i]["time"], "09:05:07");
        EXPECT_EQ(entries[i]["mood"], made[i].mood);
        EXPECT_EQ(entries[i]["text"], kUtf8Texts[i]) << "entry " << i;
    }
}

TEST_F(ExportTest, EmptyDiaryExportsNoEntries)
{
    MakeDiary({});
    EXPECT_EQ(Tool({"export", "--format", "json"}).out, "[]\n");
    EXPECT_EQ(Tool({"export", "--format", "csv"}).out, "date,time,mood,text\r\n");
    EXPECT_EQ(Tool({"export", "--format", "text"}).out, "");
}

TEST_F(ExportTest, MarkdownHasAHeadingPerDayAndKeepsMarkupAsText)
{
    MakeDiary({"one", "two"});
    ReopenDiary();
    AddEntry("*three*", 2, UtcTime(1999, 1, 2, 23, 0, 0));
    theDiary.CloseFiles();
    const ToolRun run = Tool({"export", "--format", "markdown"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out,
              "# Diary\n\n## Fri, Jan 01, 1999\n\n**09:05:07**, Depressed\n\none\n"
              "\n## Sat, Jan 02, 1999\n\n**09:05:07**, Bad\n\ntwo\n"
              "\n**23:00:00**, Happy\n\n\\*three\\*\n");
}

TEST_F(ExportTest, CsvIsReadBackByPythonsCsvModule)
{
#ifdef _WIN32
    GTEST_SKIP() << "Python runs on the Linux side only";
#else
    MakeDiary(kTexts);
    const std::string base = (folder.parent_path() / folder.filename()).string();
    const ToolRun run = Tool({"export", "--format", "csv", "--output", base + ".csv"});
    ASSERT_EQ(run.status, 0) << run.err;
    nlohmann::json expected = nlohmann::json::array();
    for (std::size_t i = 0; i < kTexts.size(); ++i)
        expected.push_back({{"date", kIsoDates[i]},
                            {"time", "09:05:07"},
                            {"mood", made[i].mood},
                            {"text", kUtf8Texts[i]}});
    WriteFileBytes(base + ".expected.json", expected.dump());
    const std::string command =
        "python3 \"" READ_BACK_SCRIPT "\" csv \"" + base + ".csv\" \"" + base + ".expected.json\"";
    EXPECT_EQ(std::system(command.c_str()), 0);
    std::filesystem::remove(base + ".csv");
    std::filesystem::remove(base + ".expected.json");
#endif
}

TEST_F(ExportTest, EveryWindows1252ByteComesOutAsUtf8)
{
    std::string every;
    for (int byte = 0x80; byte <= 0xFF; ++byte)
        every += static_cast<char>(byte);
    MakeDiary({every});
    const ToolRun run = Tool({"export", "--format", "json"});
    ASSERT_EQ(run.status, 0) << run.err;
    const std::string text = nlohmann::json::parse(run.out)[0]["text"];
    // A few by hand: the euro sign, an undefined code, the trade mark, é and ÿ.
    EXPECT_EQ(text.substr(0, 3), "\xe2\x82\xac");
    EXPECT_EQ(text.substr(3, 2), "\xc2\x81");
    EXPECT_NE(text.find("\xe2\x84\xa2"), std::string::npos);
    EXPECT_EQ(text.substr(text.size() - 4), "\xc3\xbe\xc3\xbf");
#ifndef _WIN32
    const std::string base = (folder.parent_path() / folder.filename()).string() + ".json";
    WriteFileBytes(base, run.out);
    const std::string command = "python3 \"" READ_BACK_SCRIPT "\" cp1252 \"" + base + "\"";
    EXPECT_EQ(std::system(command.c_str()), 0)
        << "all of 0x80-0xFF, checked against Python's codec";
    std::filesystem::remove(base);
#endif
}

class StatsTest : public ToolTest {};

// The words of the table's line that starts with `label`.
std::vector<std::string> Row(const std::string& table, const std::string& label)
{
    std::istringstream lines(table);
    std::string line;
    while (std::getline(lines, line)) {
        if (line.rfind(label + " ", 0) == 0) {
            std::istringstream words(line);
            return {std::istream_iterator<std::string>(words),
                    std::istream_iterator<std::string>()};
        }
    }
    return {};
}

TEST_F(StatsTest, SummaryIsTheGraphsAndTheTableAveragesEachPeriod)
{
    // Moods -2, -1, 0, +1, +2, -2 ...: 30 entries over two months.
    MakeDiary(std::vector<std::string>(30, "x"));
    ReopenDiary();
    std::int32_t barCount = 0;
    std::int32_t barMoods[kMaxBars + 1] = {};
    graphDirty = 1;
    ASSERT_EQ(UpdateMoodStatistics(barCount, barMoods), 0);
    FormatAverageText();
    theDiary.CloseFiles();

    const ToolRun run = Tool({"stats"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out.substr(0, run.out.find("\n\n")),
              "30 entries\n" + std::string(dateRangeText) + "\n" + averageText);
    // January: 28 entries summing to -3 (five full turns, then -2, -1, 0); February: +1, +2.
    EXPECT_EQ(Row(run.out, "1999-01"),
              (std::vector<std::string>{"1999-01", "28", "-0.1071", "Bad", "#|"}));
    EXPECT_EQ(Row(run.out, "1999-02"),
              (std::vector<std::string>{"1999-02", "2", "1.5000", "Happy", "|########"}));
    // The word is the class of an average, not an entry's face: the column says so.
    EXPECT_NE(run.out.find("Average  Average's word"), std::string::npos) << run.out;

    const ToolRun byYear = Tool({"stats", "--by", "year"});
    EXPECT_EQ(Row(byYear.out, "1999"),
              (std::vector<std::string>{"1999", "30", "0.0000", "Neutral", "|"}));
    const ToolRun byWeekday = Tool({"stats", "--by", "weekday"});
    // 1 January 1999 was a Friday: four Fridays in January, none on 1 and 2 February.
    EXPECT_EQ(Row(byWeekday.out, "Friday").at(1), "4") << byWeekday.out;
}

TEST_F(StatsTest, PlotIsAnSvgPictureWithEveryEntry)
{
    MakeDiary(std::vector<std::string>(40, "x"));
    const std::string plot = (folder.parent_path() / folder.filename()).string() + ".svg";
    const ToolRun run = Tool({"stats", "--plot", plot});
    ASSERT_EQ(run.status, 0) << run.err;
    const std::string svg = ReadFileBytes(plot);
    EXPECT_EQ(svg.rfind("<?xml", 0), 0u);
    EXPECT_NE(svg.find("</svg>"), std::string::npos);
#ifndef _WIN32
    const std::string command = "python3 \"" READ_BACK_SCRIPT "\" svg \"" + plot + "\" 40";
    EXPECT_EQ(std::system(command.c_str()), 0);
#endif
    std::filesystem::remove(plot);
}

TEST_F(StatsTest, PlotOfOneMonthShowsItsAverageDatesAndALabelledZeroLine)
{
    MakeDiary({"a", "b", "c"});  // moods -2, -1, 0 in January 1999
    const std::string plot = (folder.parent_path() / folder.filename()).string() + ".svg";
    ASSERT_EQ(Tool({"stats", "--plot", plot}).status, 0);
    const std::string svg = ReadFileBytes(plot);
    EXPECT_NE(svg.find("<rect x="), std::string::npos) << "no marker for the average";
    EXPECT_NE(svg.find(">-1.00</text>"), std::string::npos) << "the average's value";
    EXPECT_NE(svg.find(">Jan 1999</text>"), std::string::npos) << "the x axis's month";
    EXPECT_NE(svg.find(">0</text>"), std::string::npos) << "the zero line's label";
    EXPECT_EQ(svg.find(">+0</text>"), std::string::npos);
    EXPECT_NE(svg.find("<g stroke=\"#202020\" stroke-width=\"1\">"), std::string::npos)
        << "the white dots of mood 0 need a visible outline";
    std::filesystem::remove(plot);

    // Over more months than it can name, the axis names the years.
    ReopenDiary();
    for (int month = 1; month <= 12; ++month)
        ASSERT_EQ(AddEntry("y", 1, UtcTime(2000, month, 15, 9, 0, 0)), 0);
    theDiary.CloseFiles();
    ASSERT_EQ(Tool({"stats", "--plot", plot}).status, 0);
    const std::string years = ReadFileBytes(plot);
    EXPECT_NE(years.find(">1999</text>"), std::string::npos);
    EXPECT_NE(years.find(">2000</text>"), std::string::npos);
    EXPECT_EQ(years.find(">Jan 1999</text>"), std::string::npos);
    std::filesystem::remove(plot);
}

}  // namespace

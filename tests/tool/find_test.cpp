// `find` run as the user runs it, natively and as TWTOOL.EXE under Wine: words
// typed on the command line, dates and moods, on-this-day across leap years,
// the three ways hits are shown, and the exit statuses.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#endif

#include "tests/tool/tool_fixture.h"

using testing_support::UtcTime;

namespace {

// A word as a user types it: the terminal's UTF-8 natively, the ANSI code page on Windows.
std::string Typed(const std::string& utf8)
{
#ifdef _WIN32
    std::wstring wide(utf8.size(), L'\0');
    wide.resize(static_cast<std::size_t>(
        MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), &wide[0],
                            static_cast<int>(wide.size()))));
    std::string ansi(wide.size() * 2, '\0');
    ansi.resize(static_cast<std::size_t>(
        WideCharToMultiByte(CP_ACP, 0, wide.data(), static_cast<int>(wide.size()), &ansi[0],
                            static_cast<int>(ansi.size()), nullptr, nullptr)));
    return ansi;
#else
    return utf8;
#endif
}

class FindTest : public ToolTest {
protected:
    // Entries on both sides of midnight, of a year's end and of leap days.
    void MakeCalendarDiary()
    {
        struct Made {
            int year, month, day, hour, minute, second;
            Mood mood;
            const char* text;
        };
        const Made entries[] = {
            {2023, 2, 28, 12, 0, 0, -2, "Caf\xe9 with Ana"},
            {2023, 12, 31, 23, 59, 59, -1, "Last CAFE of the year"},
            {2024, 1, 1, 0, 0, 0, 0, "New year, green tea"},
            {2024, 2, 28, 23, 59, 59, 1,
             "Stra\xdf"
             "e fest"},
            {2024, 2, 29, 0, 0, 0, 2, "Leap day: \x93party\x94"},
            {2024, 2, 29, 23, 59, 59, 2, "still the leap day"},
            {2024, 3, 1, 0, 0, 0, 1, "March, green and tea"},
            {2025, 2, 28, 8, 30, 0, 0, "\x8cuvre compl\xe8te"},
        };
        for (const Made& entry : entries)
            ASSERT_EQ(AddEntry(entry.text, entry.mood,
                               UtcTime(entry.year, entry.month, entry.day, entry.hour, entry.minute,
                                       entry.second)),
                      0);
        theDiary.CloseFiles();
    }

    // "2024-02-29 00:00:00" of every entry found, from the JSON listing.
    std::vector<std::string> Found(std::vector<std::string> arguments)
    {
        arguments.insert(arguments.begin(), "find");
        arguments.insert(arguments.end(), {"--format", "json"});
        const ToolRun run = Tool(arguments);
        EXPECT_TRUE(run.status == 0 || run.status == 1) << run.err;
        std::vector<std::string> found;
        for (const auto& entry : nlohmann::json::parse(run.out))
            found.push_back(entry["date"].get<std::string>() + " " +
                            entry["time"].get<std::string>());
        return found;
    }
};

TEST_F(FindTest, WordsDatesMoodsAndOnThisDay)
{
    MakeCalendarDiary();
    struct Case {
        std::vector<std::string> arguments;
        std::vector<std::string> found;
    };
    const Case cases[] = {
        {{Typed("caf\xc3\xa9")}, {"2023-02-28 12:00:00", "2023-12-31 23:59:59"}},
        {{Typed("STRASSE")}, {"2024-02-28 23:59:59"}},
        {{Typed("\xc5\x93uvre"), "COMPLETE"}, {"2025-02-28 08:30:00"}},
        {{"\"party\""}, {"2024-02-29 00:00:00"}},
        {{"green tea"}, {"2024-01-01 00:00:00"}},
        {{"green", "tea"}, {"2024-01-01 00:00:00", "2024-03-01 00:00:00"}},
        {{"--exact", "CAFE"}, {"2023-12-31 23:59:59"}},
        {{"--on", "2024-02-29"}, {"2024-02-29 00:00:00", "2024-02-29 23:59:59"}},
        {{"--from", "2024-02-29", "--to", "2024-03-01"},
         {"2024-02-29 00:00:00", "2024-02-29 23:59:59", "2024-03-01 00:00:00"}},
        {{"--to", "2023"}, {"2023-02-28 12:00:00", "2023-12-31 23:59:59"}},
        {{"--from", "2024-03"}, {"2024-03-01 00:00:00", "2025-02-28 08:30:00"}},
        {{"--on", "2024-01"}, {"2024-01-01 00:00:00"}},
        {{"--mood", "2"}, {"2024-02-29 00:00:00", "2024-02-29 23:59:59"}},
        {{"--mood-max", "-1"}, {"2023-02-28 12:00:00", "2023-12-31 23:59:59"}},
        {{"--mood-min", "+1", "--mood-max", "1"}, {"2024-02-28 23:59:59", "2024-03-01 00:00:00"}},
        // Feb 28 of a year without Feb 29 shows the leap days too; of a leap year, only itself.
        {{"--on-this-day", "2025-02-28"},
         {"2023-02-28 12:00:00", "2024-02-28 23:59:59", "2024-02-29 00:00:00",
          "2024-02-29 23:59:59", "2025-02-28 08:30:00"}},
        {{"--on-this-day", "2024-02-28"},
         {"2023-02-28 12:00:00", "2024-02-28 23:59:59", "2025-02-28 08:30:00"}},
        {{"--on-this-day", "2028-02-29"}, {"2024-02-29 00:00:00", "2024-02-29 23:59:59"}},
        {{"leap", "--on-this-day", "2027-02-28"}, {"2024-02-29 00:00:00", "2024-02-29 23:59:59"}},
        {{"--on-this-day", "2030-12-31"}, {"2023-12-31 23:59:59"}},
    };
    for (const Case& test : cases) {
        std::string named;
        for (const std::string& argument : test.arguments)
            named += argument + " ";
        EXPECT_EQ(Found(test.arguments), test.found) << named;
    }
}

TEST_F(FindTest, ListsTheReadDialogsLinesWithHitsMarked)
{
    MakeCalendarDiary();
    const ToolRun marked = Tool({"find", "tea"});
    ASSERT_EQ(marked.status, 0) << marked.err;
    EXPECT_EQ(marked.out,
              "Mon, Jan 01, 2024  00:00:00  mood 0 Neutral\nNew year, green [[tea]]\n\n"
              "Fri, Mar 01, 2024  00:00:00  mood +1 Good\nMarch, green and [[tea]]\n\n");
    const ToolRun plain = Tool({"find", "--plain", Typed("caf\xc3\xa9")});
    EXPECT_EQ(plain.out,
              "Tue, Feb 28, 2023  12:00:00  mood -2 Depressed\nCaf\xc3\xa9 with Ana\n\n"
              "Sun, Dec 31, 2023  23:59:59  mood -1 Bad\nLast CAFE of the year\n\n");

    const ToolRun json = Tool({"find", "--format", "json", "party"});
    ASSERT_EQ(json.status, 0) << json.err;
    const nlohmann::json entries = nlohmann::json::parse(json.out);
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0]["mood"], 2);
    EXPECT_EQ(entries[0]["text"], "Leap day: \xe2\x80\x9cparty\xe2\x80\x9d");
    EXPECT_EQ(entries[0]["hits"], nlohmann::json::parse(R"([{"start": 11, "length": 5}])"));

    const ToolRun count = Tool({"find", "--count", "--on", "2024"});
    EXPECT_EQ(count.status, 0);
    EXPECT_EQ(count.out, "5\n");
}

TEST_F(FindTest, NoMatchAndBadArguments)
{
    MakeCalendarDiary();
    struct Case {
        std::vector<std::string> arguments;
        int status;
        const char* message;
    };
    const Case cases[] = {
        {{"find", "swimming"}, 1, "no entry matches"},
        {{"find", "--count", "swimming"}, 1, "no entry matches"},
        {{"find", "--exact", "cafe"}, 1, "no entry matches"},
        {{"find", "--from", "2024-02-30"}, 2, "--from 2024-02-30"},
        {{"find", "--to", "2024-13"}, 2, "--to 2024-13"},
        {{"find", "--on", "tomorrow"}, 2, "--on tomorrow"},
        {{"find", "--on-this-day", "2023-02-29"}, 2, "--on-this-day 2023-02-29"},
        {{"find", "--mood", "3"}, 2, "--mood 3"},
        {{"find", "--mood", "+3"}, 2, "--mood +3"},
        {{"find", "--mood-max", "-3"}, 2, "--mood-max -3"},
        {{"find", "--mood", "+0"}, 2, "--mood +0"},  // the program writes 0 without a sign
        {{"find", "--mood", "-0"}, 2, "--mood -0"},
        {{"find", "--mood-min", "good"}, 2, "--mood-min good"},
        {{"find", "--from", "2025", "--to", "2024"}, 2, "--from 2025"},
        {{"find", ""}, 2, "empty word"},
    };
    for (const Case& test : cases) {
        const ToolRun run = Tool(test.arguments);
        EXPECT_EQ(run.status, test.status) << test.message;
        EXPECT_NE(run.err.find(test.message), std::string::npos) << run.err;
        EXPECT_FALSE(ShowsACrash(run)) << run.err;
    }
    EXPECT_EQ(Tool({"find", "--count", "swimming"}).out, "0\n");
}

}  // namespace

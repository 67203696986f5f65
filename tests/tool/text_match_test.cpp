// The matching behind `find`, in-process on both builds: case and accent
// folding over Windows-1252, phrases, every word at once, the Read dialog's
// byte-for-byte rule, and where each hit lies in the text.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "store/byte_operations.h"
#include "store/diary_format.h"
#include "tool/time/calendar_day.h"
#include "tool/query/text_query.h"
#include "tool/text/windows_1252.h"
#include "tool/query/writing_runs.h"

namespace {

struct MatchCase {
    const char* text;  // Windows-1252, as stored
    std::vector<std::string> terms;
    MatchRule rule;
    std::vector<std::string> hits;  // what each hit covers in the text; empty: no match
};

constexpr MatchRule kFolded = MatchRule::Folded;
constexpr MatchRule kExact = MatchRule::Exact;

const MatchCase kCases[] = {
    // Letters of the code page against their plain forms, both ways and in both cases.
    {"Caf\xe9 au lait", {"CAFE"}, kFolded, {"Caf\xe9"}},
    {"CAF\xc9", {"caf\xe9"}, kFolded, {"CAF\xc9"}},
    {"cafe", {"CAF\xc9"}, kFolded, {"cafe"}},
    {"Stra\xdf"
     "e",
     {"STRASSE"},
     kFolded,
     {"Stra\xdf"
      "e"}},
    {"strasse",
     {"Stra\xdf"
      "e"},
     kFolded,
     {"strasse"}},
    {"Stra\xdf"
     "e",
     {"sse"},
     kFolded,
     {"\xdf"
      "e"}},
    {"\x8cuvre", {"oeuvre"}, kFolded, {"\x8cuvre"}},
    {"c\x9cur", {"COEUR"}, kFolded, {"c\x9cur"}},
    {"OEUVRE", {"\x9cuvre"}, kFolded, {"OEUVRE"}},
    {"\x8akoda", {"skoda"}, kFolded, {"\x8akoda"}},
    {"\x9a"
     "a",
     {"\x8a"
      "A"},
     kFolded,
     {"\x9a"
      "a"}},
    {"L'ha\xff", {"HAY"}, kFolded, {"ha\xff"}},
    {"\x9fvette", {"yvette"}, kFolded, {"\x9fvette"}},
    {"\xc6sop", {"aesop"}, kFolded, {"\xc6sop"}},
    {"encyclop\xe6"
     "dia",
     {"AEDIA"},
     kFolded,
     {"\xe6"
      "dia"}},
    {"\xd8resund", {"oresund"}, kFolded, {"\xd8resund"}},
    {"sm\xf8r", {"SM\xd8R"}, kFolded, {"sm\xf8r"}},
    {"Espa\xf1"
     "a",
     {"ESPANA"},
     kFolded,
     {"Espa\xf1"
      "a"}},
    {"gar\xe7on na\xefve", {"GARCON", "naive"}, kFolded, {"gar\xe7on", "na\xefve"}},
    {"\xdeorn", {"thorn"}, kFolded, {"\xdeorn"}},
    {"\xc5ngstr\xf6m", {"angstrom"}, kFolded, {"\xc5ngstr\xf6m"}},
    // Curly and straight quotes alike.
    {"she said \x93yes\x94", {"\"yes\""}, kFolded, {"\x93yes\x94"}},
    {"it\x92s", {"it's"}, kFolded, {"it\x92s"}},
    {"it's", {"it\x91s"}, kFolded, {"it's"}},
    // A near miss is no match; accents fold on both sides.
    {"cafe", {"caff"}, kFolded, {}},
    {"\xe9t\xe9", {"ete"}, kFolded, {"\xe9t\xe9"}},
    // Phrases and every word at once.
    {"Green tea after the walk", {"green tea"}, kFolded, {"Green tea"}},
    {"green and tea", {"green tea"}, kFolded, {}},
    {"walk, then TEA", {"tea", "walk"}, kFolded, {"walk", "TEA"}},
    {"walk, then tea", {"tea", "swim"}, kFolded, {}},
    {"tea, tea and tea", {"tea"}, kFolded, {"tea", "tea", "tea"}},
    {"steam", {"tea", "eam"}, kFolded, {"team"}},  // overlapping hits join
    // Byte for byte, as the Read dialog's search: case and accents count, and
    // nothing after a zero byte is seen.
    {"Caf\xe9", {"Caf\xe9"}, kExact, {"Caf\xe9"}},
    {"Caf\xe9", {"cafe"}, kExact, {}},
    {"Caf\xe9", {"Cafe"}, kExact, {}},
    {"it\x92s", {"it's"}, kExact, {}},
    {"Green tea", {"tea", "Green"}, kExact, {"Green", "tea"}},
    {"Green tea", {"tea", "green"}, kExact, {}},
};

std::string Stored(const char* text, bool scrambled)
{
    std::string bytes(text);
    if (scrambled)
        ScrambleBytes(bytes.data(), bytes.size());
    return bytes;
}

TEST(TextMatch, TableOfCases)
{
    for (const MatchCase& test : kCases) {
        SCOPED_TRACE(Windows1252ToUtf8(test.text, std::strlen(test.text)));
        TextQuery query(test.terms, test.rule);
        for (const bool scrambled : {false, true}) {
            const std::string stored = Stored(test.text, scrambled);
            EXPECT_EQ(query.Matches(stored.data(), stored.size(), scrambled), !test.hits.empty())
                << (scrambled ? "scrambled" : "plain");
        }
        std::vector<std::string> covered;
        for (const TextHit& hit : query.Hits(test.text, std::strlen(test.text)))
            covered.emplace_back(test.text + hit.start, hit.length);
        if (!test.hits.empty()) {
            EXPECT_EQ(covered, test.hits);
        }
    }
}

TEST(TextMatch, ZeroByteEndsTheTextOnlyForTheExactRule)
{
    const std::string text("before\0after", 12);
    TextQuery exact({"after"}, kExact);
    TextQuery folded({"AFTER"}, kFolded);
    for (const bool scrambled : {false, true}) {
        const std::string stored = scrambled ? Stored("before", true) +
                                                   std::string(1, '\0' ^ scrambleKey) +
                                                   Stored("after", true)
                                             : text;
        EXPECT_FALSE(exact.Matches(stored.data(), stored.size(), scrambled));
        EXPECT_TRUE(folded.Matches(stored.data(), stored.size(), scrambled));
    }
    EXPECT_TRUE(exact.Hits(text.data(), text.size()).empty());
    EXPECT_EQ(folded.Hits(text.data(), text.size()), (std::vector<TextHit>{{7, 5}}));
}

// Long texts take the sixteen-at-a-time path; a letter of the code page in any
// place of a block must still fold.
TEST(TextMatch, FoldsEveryPlaceOfALongText)
{
    for (std::size_t at = 0; at < 40; ++at) {
        std::string text(48, 'x');
        text.replace(at, 4, "CAF\xc9");
        TextQuery query({"cafe"}, kFolded);
        const std::string stored = Stored(text.c_str(), true);
        EXPECT_TRUE(query.Matches(stored.data(), stored.size(), true)) << at;
        EXPECT_EQ(query.Hits(text.data(), text.size()), (std::vector<TextHit>{{at, 4}})) << at;
    }
}

TEST(Utf8ToWindows1252, EveryCharacterOfTheCodePageComesBack)
{
    for (int byte = 1; byte < 256; ++byte) {
        const char one = static_cast<char>(byte);
        EXPECT_EQ(Utf8ToWindows1252(Windows1252ToUtf8(&one, 1), '?'), std::string(1, one)) << byte;
    }
    EXPECT_EQ(Utf8ToWindows1252("\xe6\x97\xa5 x", '?'), std::string("? x"));
    EXPECT_EQ(Utf8ToWindows1252("caf\xe9", '?'), std::nullopt);  // not UTF-8
}

TEST(DaySpans, TheThreeFormsAndWhatIsNoDate)
{
    struct SpanCase {
        const char* text;
        const char* first;  // nullptr: no date
        const char* last;
    };
    const SpanCase cases[] = {
        {"2024-02-29", "2024-02-29", "2024-02-29"},
        {"2024-02", "2024-02-01", "2024-02-29"},
        {"2023-02", "2023-02-01", "2023-02-28"},
        {"1900-02", "1900-02-01", "1900-02-28"},
        {"2000-02", "2000-02-01", "2000-02-29"},
        {"2024", "2024-01-01", "2024-12-31"},
        {"2023-02-29", nullptr, nullptr},
        {"2024-13", nullptr, nullptr},
        {"2024-04-31", nullptr, nullptr},
        {"2024-1-5", nullptr, nullptr},
        {"24", nullptr, nullptr},
        {"yesterday", nullptr, nullptr},
        {"2024-00-10", nullptr, nullptr},
        {"2024-02-29x", nullptr, nullptr},
    };
    for (const SpanCase& test : cases) {
        const std::optional<DaySpan> span = ParseDaySpan(test.text);
        ASSERT_EQ(span.has_value(), test.first != nullptr) << test.text;
        if (span) {
            EXPECT_EQ(span->first.Iso(), test.first) << test.text;
            EXPECT_EQ(span->last.Iso(), test.last) << test.text;
        }
    }
}

std::map<std::int64_t, DayMoods> Days(const std::vector<const char*>& isoDays)
{
    std::map<std::int64_t, DayMoods> days;
    for (const char* iso : isoDays)
        days[ParseDay(iso)->Number()].Add(0);
    return days;
}

TEST(WritingRuns, CrossMonthAndYearEndsAndLeapDays)
{
    struct RunCase {
        std::vector<const char*> days;
        const char* today;
        std::int64_t longest;
        const char* longestFirst;
        std::int64_t current;  // 0: none
    };
    const RunCase cases[] = {
        {{"2023-12-30", "2023-12-31", "2024-01-01", "2024-01-02"},
         "2024-01-02",
         4,
         "2023-12-30",
         4},
        {{"2024-02-28", "2024-02-29", "2024-03-01"}, "2024-03-02", 3, "2024-02-28", 3},
        {{"2024-02-28", "2024-03-01"}, "2024-03-01", 1, "2024-03-01", 1},  // Feb 29 missed
        {{"2023-02-28", "2023-03-01"}, "2023-03-03", 2, "2023-02-28", 0},  // no Feb 29 in 2023
        {{"2024-01-31", "2024-02-01", "2024-05-01"}, "2024-05-01", 2, "2024-01-31", 1},
        {{"2024-05-01", "2024-05-02"}, "2024-05-04", 2, "2024-05-01", 0},
        {{}, "2024-05-04", 0, nullptr, 0},
    };
    for (const RunCase& test : cases) {
        SCOPED_TRACE(test.today);
        const auto days = Days(test.days);
        const WritingRun longest = LongestRun(days);
        EXPECT_EQ(longest.days, test.longest);
        if (test.longestFirst) {
            EXPECT_EQ(longest.first.Iso(), test.longestFirst);
        }
        EXPECT_EQ(CurrentRun(days, *ParseDay(test.today)).days, test.current);
    }
}

}  // namespace

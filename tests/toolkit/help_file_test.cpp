// The help-file reader, case by case.
#include <gtest/gtest.h>

#include <string>

#include "toolkit/help/help_file.h"

namespace {

struct ParseCase {
    const char* name;
    std::string text;
    HelpFileError error;
    size_t topics;
};

// Names the case in test listings instead of dumping its bytes.
void PrintTo(const ParseCase& c, std::ostream* out) { *out << c.name; }

const std::string kHeader = "TARNWELL-HELP 1\n";

class HelpParse : public ::testing::TestWithParam<ParseCase> {};

TEST_P(HelpParse, GivesTheExpectedOutcome)
{
    const ParseCase& c = GetParam();
    HelpFile file;
    file.topics.push_back(HelpTopic{1, "stale", "stale"});
    EXPECT_EQ(c.error, ParseHelpText(c.text, file))
        << DescribeHelpFileError(ParseHelpText(c.text, file));
    EXPECT_EQ(c.topics, file.topics.size());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, HelpParse,
    ::testing::Values(
        ParseCase{"Minimal", kHeader, HelpFileError::None, 0},
        ParseCase{"TwoTopics", kHeader + ".topic 100 A\nx\n.topic 107 B\ny\n", HelpFileError::None,
                  2},
        ParseCase{"CommentsAnywhere",
                  "; top\n" + kHeader + "; between\n.topic 1 T\n; inside\nbody\n",
                  HelpFileError::None, 1},
        ParseCase{"CrLfLines", "TARNWELL-HELP 1\r\n.topic 5 T\r\nbody\r\n", HelpFileError::None, 1},
        ParseCase{"BlankLinesBeforeFirstTopic", kHeader + "\n  \n.topic 5 T\n", HelpFileError::None,
                  1},
        ParseCase{"DotTopicsIsBodyText", kHeader + ".topic 5 T\n.topics are fine\n",
                  HelpFileError::None, 1},
        ParseCase{"LargestNumber", kHeader + ".topic 4294967295 Max\n", HelpFileError::None, 1},
        ParseCase{"Empty", "", HelpFileError::BadHeader, 0},
        ParseCase{"OnlyComments", "; nothing\n", HelpFileError::BadHeader, 0},
        ParseCase{"WrongVersion", "TARNWELL-HELP 2\n", HelpFileError::BadHeader, 0},
        ParseCase{"HeaderWithTrailingBlank", "TARNWELL-HELP 1 \n", HelpFileError::BadHeader, 0},
        ParseCase{"BlankBeforeHeader", "\n" + kHeader, HelpFileError::BadHeader, 0},
        ParseCase{"BodyBeforeFirstTopic", kHeader + "stray\n.topic 1 T\n",
                  HelpFileError::TextBeforeFirstTopic, 0},
        ParseCase{"Duplicate", kHeader + ".topic 7 A\n.topic 007 B\n",
                  HelpFileError::DuplicateTopic, 0},
        ParseCase{"NoNumber", kHeader + ".topic\n", HelpFileError::BadTopicNumber, 0},
        ParseCase{"NoNumberButTitle", kHeader + ".topic Title\n", HelpFileError::BadTopicNumber, 0},
        ParseCase{"NegativeNumber", kHeader + ".topic -1 T\n", HelpFileError::BadTopicNumber, 0},
        ParseCase{"HexNumber", kHeader + ".topic 0x10 T\n", HelpFileError::BadTopicNumber, 0},
        ParseCase{"NumberGluedToTitle", kHeader + ".topic 12abc\n", HelpFileError::BadTopicNumber,
                  0},
        ParseCase{"NumberTooLarge", kHeader + ".topic 4294967296 T\n",
                  HelpFileError::BadTopicNumber, 0},
        ParseCase{"HugeNumber", kHeader + ".topic 99999999999999999999999 T\n",
                  HelpFileError::BadTopicNumber, 0},
        ParseCase{"NulByte", kHeader + std::string(".topic 1 T\nab\0cd\n", 17),
                  HelpFileError::BinaryContent, 0},
        ParseCase{"OverTheSizeCap", kHeader + ".topic 1 T\n" + std::string(kMaxHelpFileSize, 'x'),
                  HelpFileError::TooLarge, 0}),
    [](const ::testing::TestParamInfo<ParseCase>& parseCase) {
        return std::string(parseCase.param.name);
    });

TEST(HelpFileReader, KeepsTitlesAndBodiesAsWritten)
{
    HelpFile file;
    ASSERT_EQ(
        HelpFileError::None,
        ParseHelpText(
            kHeader + ".topic 100 \t Tarnwell Help  \n\nFirst line\n  indented line\n\n\nSecond "
                      "paragraph\n\n.topic 107\tOptions\nShort.\n.topic 3\n",
            file));
    ASSERT_EQ(3u, file.topics.size());
    const HelpTopic* contents = file.Find(100);
    ASSERT_NE(nullptr, contents);
    EXPECT_EQ("Tarnwell Help", contents->title);
    EXPECT_EQ("First line\r\n  indented line\r\n\r\n\r\nSecond paragraph", contents->body);
    ASSERT_NE(nullptr, file.Find(107));
    EXPECT_EQ("Options", file.Find(107)->title);
    EXPECT_EQ("Short.", file.Find(107)->body);
    EXPECT_EQ("", file.Find(3)->title);
    EXPECT_EQ("", file.Find(3)->body);
    EXPECT_EQ(nullptr, file.Find(108));
    EXPECT_EQ(nullptr, file.Find(100ull + 0x100000000ull)) << "no wrap-around of large numbers";
}

TEST(HelpFileReader, MissingFileIsUnreadable)
{
    HelpFile file;
    EXPECT_EQ(HelpFileError::Unreadable, LoadHelpFile("no such directory\\NOFILE.HLP", file));
    EXPECT_EQ(HelpFileError::Unreadable, LoadHelpFile(nullptr, file));
    EXPECT_EQ(HelpFileError::Unreadable, LoadHelpFile("", file));
}

}  // namespace

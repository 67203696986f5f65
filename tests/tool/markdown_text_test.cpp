// Entry texts in the Markdown export: markup characters escaped where a
// Markdown reader would take them as markup, and only there.
#include <gtest/gtest.h>

#include "tool/formats/markdown_text.h"

namespace {

TEST(MarkdownTextTest, EscapesWhatAReaderWouldTakeAsMarkupAndNothingElse)
{
    const struct {
        const char* text;
        const char* paragraph;
    } cases[] = {
        // Left as they are: nothing here is markup where it stands.
        {"Great day!", "Great day!"},
        {"3 * 4 = 12, a - b, 50% off (really) #1 & co.",
         "3 * 4 = 12, a - b, 50% off (really) #1 & co."},
        {"snake_case and C:\\Users\\me", "snake_case and C:\\Users\\me"},
        {"#hashtag, 1999. was a year, a < b > c", "#hashtag, 1999. was a year, a < b > c"},
        {"Caf\xc3\xa9 ~ ok", "Caf\xc3\xa9 ~ ok"},
        // Inline markup.
        {"*bold* and _it_ and ~~gone~~", "\\*bold\\* and \\_it\\_ and \\~\\~gone\\~\\~"},
        {"`code` and [link](x) and ![img](y)", "\\`code\\` and \\[link](x) and !\\[img](y)"},
        {"<b>html</b> <http://x.invalid>", "\\<b>html\\</b> \\<http://x.invalid>"},
        {"&copy; &#233;", "\\&copy; \\&#233;"},
        {"escape \\* and end \\", "escape \\\\\\* and end \\\\"},
        // Blocks a line can start.
        {"# heading", "\\# heading"},
        {"- item\n+ item\n* item", "\\- item\\\n\\+ item\\\n\\* item"},
        {"1. first\n2) second\n1999.", "1\\. first\\\n2\\) second\\\n1999\\."},
        {"> quote", "\\> quote"},
        {"line\n===", "line\\\n\\==="},
        {"---", "\\---"},
        {"a | b\n--|--", "a | b\\\n\\--|--"},
        {"   # indented heading", "   \\# indented heading"},
        // Line breaks: hard breaks inside a paragraph, empty lines kept between paragraphs.
        {"one\r\ntwo\r\n\r\nthree\r\n", "one\\\ntwo\n\nthree"},
    };
    for (const auto& test : cases)
        EXPECT_EQ(MarkdownParagraph(test.text), test.paragraph) << test.text;
}

}  // namespace

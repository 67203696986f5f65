/*
 * Checks the exported text byte for byte: each test saves entries through the diary, exports them
 * and compares TARNWL.TXT or its size with a literal expectation.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "store/diary_store.h"
#include "store/text_export.h"
#include "tests/support/diary_fixture.h"

using testing_support::DiaryTest;
using testing_support::ReadFileBytes;
using testing_support::UtcTime;
using testing_support::WriteFileBytes;

namespace {

// The leading newline ends the entry's text, which the export writes without adding one of its
// own.
const std::string kSeparator = "\n" + std::string(49, '-') + "\n";

class TextExportTest : public DiaryTest {};

TEST_F(TextExportTest, OneEntryIsExactlyTheHeadingTextAndSeparator)
{
    ASSERT_EQ(AddEntry("Hi", 1), 0);
    ASSERT_EQ(ExportDiaryToText(), ExportResult::Written);
    const std::string file = ReadFileBytes("TARNWL.TXT");
    EXPECT_EQ(file, "--------> Fri, Jan 02, 1998 at 14:03:05 <--------\nHi" + kSeparator);
    // Heading 50 bytes with its newline, text 2, separator 1 + 49 + 1 = 51.
    EXPECT_EQ(file.size(), 103u);
}

TEST_F(TextExportTest, TextsKeepTheirLineEndsAndTheCursorEndsOnTheLast)
{
    ASSERT_EQ(AddEntry("one\r\ntwo", 2, UtcTime(1999, 3, 14, 9, 5, 7)), 0);
    // An empty text still gets its separator, so a blank line follows the heading.
    ASSERT_EQ(AddEntry("", -2, UtcTime(1999, 3, 15, 23, 59, 59)), 0);
    ASSERT_EQ(ExportDiaryToText(), ExportResult::Written);
    EXPECT_EQ(ReadFileBytes("TARNWL.TXT"),
              "--------> Sun, Mar 14, 1999 at 09:05:07 <--------\none\r\ntwo" + kSeparator +
                  "--------> Mon, Mar 15, 1999 at 23:59:59 <--------\n" + kSeparator);
    // Index records are 28 bytes, so the second entry's starts at 28.
    EXPECT_EQ(cursorPos, 28);
    EXPECT_EQ(+theDiary.currentHeader.mood, -2);
}

TEST_F(TextExportTest, ASecondExportReplacesTheFirst)
{
    // Longer than the export, so any leftover tail would show in the size; appending twice would
    // give 206.
    WriteFileBytes("TARNWL.TXT", std::string(5000, 'o'));
    ASSERT_EQ(AddEntry("Hi", 1), 0);
    ASSERT_EQ(ExportDiaryToText(), ExportResult::Written);
    ASSERT_EQ(ExportDiaryToText(), ExportResult::Written);
    EXPECT_EQ(std::filesystem::file_size("TARNWL.TXT"), 103u);
}

TEST_F(TextExportTest, UncreatableFileWritesNothing)
{
    ASSERT_EQ(AddEntry("Hi", 1), 0);
    // A directory holding the name keeps the export from putting its file there.
    std::filesystem::create_directory("TARNWL.TXT");
    EXPECT_EQ(ExportDiaryToText(), ExportResult::CannotCreate);
    EXPECT_TRUE(std::filesystem::is_directory("TARNWL.TXT"));
    EXPECT_TRUE(testing_support::TemporaryFilesHere().empty());
}

}  // namespace

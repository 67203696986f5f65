// The store's read paths over diaries larger than its read-ahead blocks: walks
// in both directions and jumps give every entry exactly, the search answers as
// a plain scan of each loaded text does, failed reads are reported, and the
// export's heading keeps its bytes whatever the header holds, and it writes
// what a walk with Next leaves in the buffers.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "store/byte_scan.h"
#include "store/diary_store.h"
#include "store/entry_lines.h"
#include "store/entry_search.h"
#include "store/text_export.h"
#include "tests/support/diary_fixture.h"
#include "tests/support/raw_entries.h"

using testing_support::DiaryTest;
using testing_support::ReadFileBytes;
using testing_support::ReopenDiary;
using testing_support::WriteFileBytes;

namespace {

struct StoredText {
    std::string text;            // plain
    std::int32_t scrambled = 1;  // as the header says
    std::int32_t offset = 0;     // 0: where the entry lands; otherwise the index's value
    std::int32_t hour = 12;
};

// Lays the diary's bytes out directly: appends through the store flush each
// entry, far too slow for thousands of long ones.
void WriteDiary(const std::vector<StoredText>& entries)
{
    std::string data;
    std::string index;
    for (const StoredText& entry : entries) {
        EntryHeader header = MakeEntryHeader(MakeEntryDate(0, 3, 14, 1999), entry.hour, 5, 7,
                                             static_cast<Mood>(entry.text.size() % 5) - 2,
                                             static_cast<std::int32_t>(entry.text.size()));
        header.scrambled = entry.scrambled;
        AppendRawEntry(data, index, header, entry.text.data(),
                       entry.offset != 0 ? std::optional(entry.offset) : std::nullopt);
    }
    theDiary.CloseFiles();
    WriteFileBytes("TARNWLE.DAT", data);
    WriteFileBytes("TARNWLI.DAT", index);
    theDiary.Reopen();
}

std::string RandomText(std::mt19937& random, std::size_t length)
{
    std::uniform_int_distribution<int> letter('a', 'z');
    std::string text(length, ' ');
    for (char& c : text)
        c = static_cast<char>(letter(random));
    return text;
}

// Texts of up to 4,000 bytes: the data file spans several read-ahead blocks,
// and many entries cross from one block into the next.
std::vector<StoredText> LongEntries(int count)
{
    std::mt19937 random(7);
    std::uniform_int_distribution<std::size_t> length(0, 4000);
    std::vector<StoredText> entries;
    for (int i = 0; i < count; ++i)
        entries.push_back({std::to_string(i) + ":" + RandomText(random, length(random))});
    return entries;
}

// The export's heading as the C library formats it: the reference the
// hand-made heading must match byte for byte.
std::string ReferenceHeading(const EntryHeader& header)
{
    char heading[200];
    std::snprintf(heading, sizeof heading, "--------> %s, %s %s, %s at %02d:%02d:%02d <--------\n",
                  header.date.weekday, header.date.month, header.date.day, header.date.year,
                  header.hour, header.minute, header.second);
    return heading;
}

class ReadPathsTest : public DiaryTest {};

TEST_F(ReadPathsTest, WalksAndJumpsAcrossDataBlocksGiveEveryEntryExactly)
{
    const std::vector<StoredText> entries = LongEntries(900);
    WriteDiary(entries);
    ASSERT_GT(std::filesystem::file_size("TARNWLE.DAT"), 4 * kStreamBufferBytes);

    ASSERT_EQ(0, theDiary.First());
    ASSERT_EQ(entries[0].text, entryText);
    for (std::size_t i = 1; i < entries.size(); ++i) {
        ASSERT_EQ(0, theDiary.Next());
        ASSERT_EQ(entries[i].text,
                  std::string(entryText, static_cast<std::size_t>(theDiary.loadedTextBytes)))
            << "entry " << i;
    }
    EXPECT_EQ(1, theDiary.Next());
    for (std::size_t i = entries.size() - 1; i-- > 0;) {
        ASSERT_EQ(0, theDiary.Previous());
        ASSERT_EQ(entries[i].text, entryText) << "entry " << i;
    }
    // Jumps as damaged offsets or a moved cursor make them.
    std::mt19937 random(3);
    std::uniform_int_distribution<int> pick(1, static_cast<int>(entries.size()) - 1);
    for (int jump = 0; jump < 300; ++jump) {
        const int wanted = pick(random);
        cursorPos = (wanted - 1) * kIndexRecordLength;
        ASSERT_EQ(0, theDiary.Next());
        ASSERT_EQ(entries[static_cast<std::size_t>(wanted)].text, entryText) << "entry " << wanted;
    }
    EXPECT_FALSE(theDiary.readFailed);
}

// The search as it was written before it learned to scan the stored text:
// every entry loaded, then the plain text searched up to its first zero.
int SearchByLoading(const char* wanted, SearchDirection direction)
{
    int (TWMain::*move)() =
        direction == SearchDirection::Forward ? &TWMain::Next : &TWMain::Previous;
    while ((theDiary.*move)() == 0) {
        const auto length =
            static_cast<std::size_t>(std::clamp(theDiary.loadedTextBytes, 0, kMaxReadText));
        const std::string text =
            entryText[length] == '\0' ? std::string(entryText, length) : std::string(entryText);
        if (text.substr(0, text.find('\0')).find(wanted) != std::string::npos)
            return 0;
    }
    return 1;
}

struct Outcome {
    int result;
    std::int32_t cursor;
    std::string text;
    std::int32_t loaded;
    std::int32_t hour;
    bool operator==(const Outcome& other) const
    {
        return result == other.result && cursor == other.cursor && text == other.text &&
               loaded == other.loaded && hour == other.hour;
    }
};

Outcome RunSearch(int (*search)(const char*, SearchDirection), int startAt, const char* wanted,
                  SearchDirection direction)
{
    theDiary.First();
    for (int i = 0; i < startAt; ++i)
        theDiary.Next();
    const int result = search(wanted, direction);
    return {result, cursorPos, entryText, theDiary.loadedTextBytes, theDiary.currentHeader.hour};
}

TEST_F(ReadPathsTest, SearchAnswersExactlyAsLoadingEveryEntryDid)
{
    // Zeros inside texts, texts stored plain, records that point nowhere, long
    // texts across blocks, matches at a text's very start and end.
    std::vector<StoredText> entries = LongEntries(300);
    entries[5].text = std::string("before\0needle after", 19);
    entries[6].scrambled = 0;
    entries[6].text = "a plain needle";
    entries[7].offset = -1;
    entries[8].offset = -77;
    entries[9].text = "needle";
    entries[10].text = std::string(3000, 'x') + "needle";
    entries[11].text = std::string("\0needle", 7);
    entries[12].scrambled = 0;
    entries[12].text = std::string("ne\0edle", 7);
    entries[290].offset = -1;  // the last entries point nowhere
    entries[299].offset = -1;
    for (std::size_t i = 0; i < entries.size(); ++i)
        entries[i].hour = static_cast<std::int32_t>(i);
    WriteDiary(entries);

    const std::string near = entries[150].text.substr(40, 12);
    for (const char* wanted : {"needle", "edle", "e", "", "no such text", near.c_str(), "x"}) {
        for (const SearchDirection direction :
             {SearchDirection::Forward, SearchDirection::Backward}) {
            for (const int start : {0, 4, 7, 9, 11, 151, 289, 298, 299}) {
                const Outcome expected = RunSearch(SearchByLoading, start, wanted, direction);
                const Outcome got = RunSearch(SearchEntries, start, wanted, direction);
                EXPECT_TRUE(expected == got)
                    << "\"" << wanted << "\" from entry " << start
                    << (direction == SearchDirection::Forward ? " forward" : " backward")
                    << ": expected " << expected.result << " at " << expected.cursor << ", got "
                    << got.result << " at " << got.cursor;
            }
        }
    }
}

TEST_F(ReadPathsTest, ByteScanFindsWhatAPlainSearchFinds)
{
    std::mt19937 random(11);
    std::uniform_int_distribution<int> letter('a', 'c');
    std::uniform_int_distribution<std::size_t> length(0, 80);
    for (int trial = 0; trial < 20000; ++trial) {
        std::string haystack(length(random), ' ');
        for (char& c : haystack)
            c = static_cast<char>(letter(random));
        std::string needle(length(random) % 6, ' ');
        for (char& c : needle)
            c = static_cast<char>(letter(random));
        const std::size_t expected = haystack.find(needle);
        ASSERT_EQ(expected == std::string::npos ? kNotFound : expected,
                  FindBytes(haystack.data(), haystack.size(), needle.data(), needle.size()))
            << "\"" << needle << "\" in \"" << haystack << "\"";
        const std::size_t byte = haystack.find('c');
        ASSERT_EQ(byte == std::string::npos ? kNotFound : byte,
                  FindByte(haystack.data(), haystack.size(), 'c'));
    }
}

TEST_F(ReadPathsTest, ReadFailuresAreRememberedUntilTheNextFirst)
{
    ASSERT_EQ(0, AddEntry("one", 1));
    ASSERT_EQ(0, AddEntry("two", 2));
    ASSERT_EQ(0, theDiary.First());
    while (theDiary.Next() == 0) {
    }
    EXPECT_FALSE(theDiary.readFailed) << "the end of the index is no failure";

    // A stream that cannot be read: every read of the data file fails.
    std::fclose(theDiary.dataFile);
    theDiary.dataFile = std::fopen("TARNWLE.DAT", "ab");
    ASSERT_NE(theDiary.dataFile, nullptr);
    ASSERT_EQ(0, theDiary.First()) << "the cursor rules stay";
    EXPECT_TRUE(theDiary.readFailed);
    EXPECT_EQ(0, theDiary.Next());
    EXPECT_EQ(1, theDiary.Next());
    EXPECT_TRUE(theDiary.readFailed);

    ReopenDiary();
    ASSERT_EQ(0, theDiary.First());
    EXPECT_FALSE(theDiary.readFailed) << "First starts afresh";
    EXPECT_STREQ("one", entryText);

    std::fclose(theDiary.indexFile);
    theDiary.indexFile = std::fopen("TARNWLI.DAT", "ab");
    ASSERT_NE(theDiary.indexFile, nullptr);
    ASSERT_EQ(0, theDiary.First());
    EXPECT_TRUE(theDiary.readFailed) << "an index record that cannot be read";
    ReopenDiary();
}

TEST_F(ReadPathsTest, AnIndexCutInsideItsLastRecordIsACleanEnd)
{
    ASSERT_EQ(0, AddEntry("one", 1));
    ASSERT_EQ(0, AddEntry("two", 2));
    theDiary.CloseFiles();
    std::string index = ReadFileBytes("TARNWLI.DAT");
    index.resize(28 + 13);
    WriteFileBytes("TARNWLI.DAT", index);
    theDiary.Reopen();
    ASSERT_EQ(0, theDiary.First());
    EXPECT_STREQ("one", entryText);
    // The cut record is no entry: stepping onto it would show "one" twice.
    EXPECT_EQ(1, theDiary.Next());
    EXPECT_STREQ("one", entryText);
    EXPECT_FALSE(theDiary.readFailed);
}

TEST_F(ReadPathsTest, ExportHeadingsKeepTheirBytesForAnyHeader)
{
    // Times a damaged header can hold, next to the ones a clock gives.
    const std::int32_t hours[] = {0, 9, 23, 99, 100, -1, -10, 12345, INT_MAX, INT_MIN};
    std::vector<StoredText> entries;
    for (const std::int32_t hour : hours)
        entries.push_back({"text", 1, 0, hour});
    WriteDiary(entries);
    // Date texts without their zeros, as in a damaged data file.
    theDiary.CloseFiles();
    std::string data = ReadFileBytes("TARNWLE.DAT");
    std::memset(&data[3], 'Z', sizeof(EntryDate));
    WriteFileBytes("TARNWLE.DAT", data);
    theDiary.Reopen();

    ASSERT_EQ(ExportResult::Written, ExportDiaryToText());
    std::string expected;
    ASSERT_EQ(0, theDiary.First());
    do {
        expected += ReferenceHeading(theDiary.currentHeader) + std::string(entryText) + "\n" +
                    std::string(49, '-') + "\n";
    } while (theDiary.Next() == 0);
    EXPECT_EQ(expected, ReadFileBytes("TARNWL.TXT"));
    EXPECT_NE(std::string::npos, expected.find("> ZZZ, ZZZ ZZ, ZZZZ at 00:05:07 <"));
    EXPECT_NE(std::string::npos, expected.find(" at -2147483648:05:07 <"));
}

TEST_F(ReadPathsTest, ExportWritesWhatAWalkWithNextLeavesInTheBuffers)
{
    // Texts longer and shorter than those before them, across the read-ahead
    // block's seams; some headers ask for more text than their record holds,
    // so the export writes the tail of earlier texts left in entryText.
    std::mt19937 random(11);
    std::uniform_int_distribution<std::size_t> length(0, kMaxReadText);
    std::vector<StoredText> entries;
    for (int i = 0; i < 300; ++i)
        entries.push_back({RandomText(random, length(random))});
    entries[40].scrambled = 0;
    entries[41].offset = -1;  // a record that points nowhere
    WriteDiary(entries);
    theDiary.CloseFiles();
    std::string data = ReadFileBytes("TARNWLE.DAT");
    std::size_t at = 0;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        if (i % 7 == 3) {
            const std::int32_t asked = static_cast<std::int32_t>(entries[i].text.size()) + 100;
            std::memcpy(&data[at + offsetof(EntryHeader, textLength)], &asked, sizeof asked);
        }
        at += kHeaderLength + entries[i].text.size();
    }
    data.resize(data.size() - entries.back().text.size() / 2);  // the last text cut short
    WriteFileBytes("TARNWLE.DAT", data);
    theDiary.Reopen();

    // The tail the first short entries show is what entryText held before.
    std::memset(entryText, '#', sizeof entryText);
    ASSERT_EQ(ExportResult::Written, ExportDiaryToText());
    const std::string exportedBuffer(entryText, sizeof entryText);
    std::memset(entryText, '#', sizeof entryText);
    const EntryHeader exportedHeader = theDiary.currentHeader;
    const std::int32_t exportedCursor = cursorPos;
    std::string expected;
    ASSERT_EQ(0, theDiary.First());
    do {
        expected += ReferenceHeading(theDiary.currentHeader);
        expected.append(entryText, static_cast<std::size_t>(LoadedTextLength()));
        expected += "\n" + std::string(49, '-') + "\n";
    } while (theDiary.Next() == 0);
    EXPECT_TRUE(expected == ReadFileBytes("TARNWL.TXT"));
    EXPECT_NE(std::string::npos, expected.find(std::string(1, '\0')))
        << "a header asking for more text than stored";
    EXPECT_TRUE(exportedBuffer == std::string(entryText, sizeof entryText));
    EXPECT_EQ(0, std::memcmp(&exportedHeader, &theDiary.currentHeader, sizeof exportedHeader));
    EXPECT_EQ(exportedCursor, cursorPos);
}

TEST_F(ReadPathsTest, DateAndTimeLinesCutAsSnprintfDoes)
{
    const std::int32_t values[] = {0, 7, 59, 99, 100, -1, -9, 123456, INT_MAX, INT_MIN};
    for (const std::int32_t hour : values) {
        for (const std::size_t room :
             {std::size_t{16}, std::size_t{40}, std::size_t{9}, std::size_t{3}}) {
            char expected[64];
            char got[64];
            std::memset(got, '#', sizeof got);
            const int length = std::snprintf(expected, room, "%02d:%02d:%02d", hour, 5, -7);
            EXPECT_EQ(static_cast<std::size_t>(length), WriteTimeLine(got, room, hour, 5, -7));
            EXPECT_STREQ(expected, got) << hour << " in " << room;
        }
    }
    EntryDate date{};
    std::memcpy(&date,
                "Sun\0Mar\0"
                "14\0"
                "1999",
                sizeof date);
    char line[40];
    EXPECT_EQ(17u, WriteDateLine(line, sizeof line, date));
    EXPECT_STREQ("Sun, Mar 14, 1999", line);
    EXPECT_EQ(17u, WriteDateLine(line, 8, date));
    EXPECT_STREQ("Sun, Ma", line);
}

}  // namespace

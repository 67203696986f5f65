// Whatever the diary files hold, the store stays inside its buffers and the
// cursor still reaches both ends.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "store/diary_store.h"
#include "tests/support/diary_fixture.h"
#include "tests/support/statistics_walk.h"

using testing_support::DiaryTest;
using testing_support::ReadFileBytes;
using testing_support::ReopenDiary;
using testing_support::StoreState;
using testing_support::WriteFileBytes;

namespace {

std::string Int32(std::int32_t value)
{
    std::string bytes(4, '\0');
    std::memcpy(bytes.data(), &value, 4);
    return bytes;
}

// The diary every damage starts from: two short entries, then one of the
// longest text the program writes, so that from the second entry on the data
// file holds more bytes than entryText: a length taken unclamped from a
// damaged record then reads past the buffer instead of stopping at the end of
// the file.
const std::string kLongText = [] {
    std::string text;
    for (int i = 0; text.size() < 4079; ++i)
        text += "line " + std::to_string(i) + "\r\n";
    text.resize(4079);
    return text;
}();
constexpr int kSecondEntry = 47 + 3;  // data-file offset of entry 1's header

struct Damage {
    const char* name;
    void (*apply)(std::string& data, std::string& index);
    // Text bytes the walk must load for this record, or -1 when any count inside the buffer will
    // do.
    int checkedRecord = -1;
    int loadedTextBytes = -1;
};

void SetIndexField(std::string& index, int record, int field, std::int32_t value)
{
    index.replace(static_cast<std::size_t>(record * 28 + field), 4, Int32(value));
}

const Damage kDamages[] = {
    {"IndexCutInsideARecord", [](std::string&, std::string& index) { index.resize(28 + 13); }},
    {"IndexWithTrailingBytes", [](std::string&, std::string& index) { index += "xyz"; }},
    {"OffsetPastTheDataEnd",
     [](std::string&, std::string& index) { SetIndexField(index, 1, 24, 1 << 30); }},
    {"OffsetNegative", [](std::string&, std::string& index) { SetIndexField(index, 1, 24, -77); }},
    {"OffsetMinusOne", [](std::string&, std::string& index) { SetIndexField(index, 1, 24, -1); }},
    {"OffsetNearTheLimit",
     [](std::string&, std::string& index) { SetIndexField(index, 1, 24, 0x7FFFFFF0); }},
    {"HeaderLengthHuge",
     [](std::string&, std::string& index) { SetIndexField(index, 1, 16, 100000); }, 1, 3},
    {"HeaderLengthNegative",
     [](std::string&, std::string& index) { SetIndexField(index, 1, 16, -5); }, 1, 3},
    {"TextLengthHuge",
     [](std::string&, std::string& index) { SetIndexField(index, 1, 20, 1 << 30); }, 1, 4095},
    {"TextLengthOneMoreThanTheBufferHolds",
     [](std::string&, std::string& index) { SetIndexField(index, 1, 20, 4096); }, 1, 4095},
    {"TextLengthNegative",
     [](std::string&, std::string& index) { SetIndexField(index, 1, 20, -1000); }, 1, 0},
    {"TextLengthHugeAfterAShortHeader",
     [](std::string&, std::string& index) {
         SetIndexField(index, 1, 16, 10);
         SetIndexField(index, 1, 20, 1 << 30);
     },
     1, 4095},
    {"TextLengthPastTheDataEnd",
     [](std::string&, std::string& index) { SetIndexField(index, 2, 20, 4095); }, 2, 4079},
    {"HeaderTextLengthHuge",
     [](std::string& data, std::string&) { data.replace(kSecondEntry + 43, 4, Int32(1 << 30)); }, 1,
     3},
    {"DatesWithoutTerminators",
     [](std::string& data, std::string&) {
         data.replace(kSecondEntry + 3, 44, std::string(44, 'Z'));
     }},
    {"DataFileTruncated", [](std::string& data, std::string&) { data.resize(60); }, 1, 0},
    {"DataFileEmpty", [](std::string& data, std::string&) { data.clear(); }},
    {"RandomHeaderBytes",
     [](std::string& data, std::string&) {
         for (int i = 0; i < 47; ++i)
             data[static_cast<std::size_t>(kSecondEntry + i)] = static_cast<char>(i * 37 + 11);
     }},
};

void PrintTo(const Damage& damage, std::ostream* out) { *out << damage.name; }

class DamagedFilesTest : public DiaryTest, public ::testing::WithParamInterface<Damage> {
protected:
    // Three entries saved, then this case's damage done to both files and the
    // store opened on them afresh; answers the damaged index's length.
    std::size_t SaveThreeAndDamage()
    {
        EXPECT_EQ(AddEntry("one", 1), 0);
        EXPECT_EQ(AddEntry("two", 2), 0);
        EXPECT_EQ(AddEntry(kLongText, -1), 0);
        std::string data = ReadFileBytes("TARNWLE.DAT");
        std::string index = ReadFileBytes("TARNWLI.DAT");
        GetParam().apply(data, index);
        theDiary.CloseFiles();
        WriteFileBytes("TARNWLE.DAT", data);
        WriteFileBytes("TARNWLI.DAT", index);
        theDiary.Reopen();
        return index.size();
    }
};

TEST_P(DamagedFilesTest, WalkStaysInsideBuffersAndReachesBothEnds)
{
    SaveThreeAndDamage();
    ASSERT_FALSE(HasFailure());

    ASSERT_EQ(theDiary.First(), 0);
    std::vector<std::int32_t> loadedBytes{theDiary.loadedTextBytes};
    int steps = 0;
    auto checkLoaded = [] {
        EXPECT_LT(std::strlen(entryText), sizeof entryText);
        EXPECT_LT(std::strlen(theDiary.currentHeader.date.weekday), 4u);
        EXPECT_LT(std::strlen(theDiary.currentHeader.date.year), 5u);
        EXPECT_GE(LoadedTextLength(), 0);
        EXPECT_LE(LoadedTextLength(), 4095);
    };
    checkLoaded();
    while (theDiary.Next() == 0 && steps < 10) {
        checkLoaded();
        loadedBytes.push_back(theDiary.loadedTextBytes);
        ++steps;
    }
    if (GetParam().checkedRecord >= 0) {
        ASSERT_GT(loadedBytes.size(), static_cast<std::size_t>(GetParam().checkedRecord));
        EXPECT_EQ(loadedBytes[static_cast<std::size_t>(GetParam().checkedRecord)],
                  GetParam().loadedTextBytes);
    }
    EXPECT_EQ(theDiary.Next(), 1);
    EXPECT_LE(steps, 3);
    while (theDiary.Previous() == 0)
        checkLoaded();
    EXPECT_EQ(cursorPos, 0);

    // The next save still lands where a reader finds it.
    ASSERT_EQ(AddEntry("after", 0), 0);
    ASSERT_EQ(theDiary.First(), 0);
    while (theDiary.Next() == 0) {
    }
    EXPECT_STREQ(entryText, "after");
}

// From every place the cursor may stand, ">>" in one step ends as Next
// called to the end does: answer, cursor, record, header, text, failure flag.
void ExpectLastEndsAsTheWalk(int records)
{
    for (int start = 0; start < records; ++start) {
        SCOPED_TRACE(start);
        theDiary.First();
        for (int i = 0; i < start; ++i)
            theDiary.Next();
        const StoreState before = StoreState::Now();
        const int walked = theDiary.Next();
        while (theDiary.Next() == 0) {
        }
        const StoreState afterWalk = StoreState::Now();
        before.Restore();
        EXPECT_EQ(theDiary.Last(), walked);
        EXPECT_TRUE(StoreState::Now() == afterWalk);
    }
}

TEST_P(DamagedFilesTest, LastEndsAsNextToTheEndDoes)
{
    const std::size_t indexBytes = SaveThreeAndDamage();
    ASSERT_FALSE(HasFailure());
    ExpectLastEndsAsTheWalk(static_cast<int>(indexBytes / 28));
}

INSTANTIATE_TEST_SUITE_P(Damages, DamagedFilesTest, ::testing::ValuesIn(kDamages),
                         [](const auto& testInfo) { return std::string(testInfo.param.name); });

class LastInOneStepTest : public DiaryTest {};

// Records at the end that point nowhere keep the entry loaded before them:
// ">>" must find the last one a walk would have loaded, or none past the cursor.
TEST_F(LastInOneStepTest, RecordsPointingNowhereAtTheEnd)
{
    ASSERT_EQ(AddEntry("one", 1), 0);
    ASSERT_EQ(AddEntry("two", 2), 0);
    std::string index = ReadFileBytes("TARNWLI.DAT");
    for (const std::int32_t offset : {-1, 0x7FFFFFF0, -5, -1}) {
        std::string record = index.substr(0, 28);
        record.replace(24, 4, Int32(offset));
        index += record;
    }
    theDiary.CloseFiles();
    WriteFileBytes("TARNWLI.DAT", index);
    theDiary.Reopen();
    ExpectLastEndsAsTheWalk(6);

    // Without a data file nothing loads on the way.
    theDiary.CloseFiles();
    std::filesystem::remove("TARNWLE.DAT");
    std::filesystem::create_directory("TARNWLE.DAT");
    theDiary.Reopen();
    ExpectLastEndsAsTheWalk(6);
}

class StoreFailureTest : public DiaryTest {};

TEST_F(StoreFailureTest, UnopenableFilesReportAndFailSafely)
{
    theDiary.CloseFiles();
    std::filesystem::remove("TARNWLE.DAT");
    std::filesystem::remove("TARNWLI.DAT");
    std::filesystem::create_directory("TARNWLE.DAT");
    std::filesystem::create_directory("TARNWLI.DAT");
    theDiary.Reopen();

    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[0], "Cannot open/create data file");
    EXPECT_EQ(messages[1], "Cannot open/create index file");
    EXPECT_EQ(theDiary.First(), 1);
    EXPECT_EQ(theDiary.Next(), 1);
    EXPECT_EQ(theDiary.Previous(), 1);
    EXPECT_NE(AddEntry("lost", 0), 0);
    EXPECT_EQ(graphDirty, 1);
}

TEST_F(StoreFailureTest, OnlyTheIndexMissingStillRefusesToAppend)
{
    theDiary.CloseFiles();
    std::filesystem::remove("TARNWLI.DAT");
    std::filesystem::create_directory("TARNWLI.DAT");
    theDiary.Reopen();

    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], "Cannot open/create index file");
    EXPECT_NE(AddEntry("lost", 0), 0);
    EXPECT_EQ(std::filesystem::file_size("TARNWLE.DAT"), 0u);
}

TEST_F(StoreFailureTest, FailedDataWriteAppendsNoIndexRecord)
{
    ASSERT_EQ(AddEntry("kept", 1), 0);
    std::fclose(theDiary.dataFile);
    theDiary.dataFile = std::fopen("TARNWLE.DAT", "rb");  // every write now fails
    ASSERT_NE(theDiary.dataFile, nullptr);

    EXPECT_NE(AddEntry("refused", 2), 0);
    EXPECT_EQ(std::filesystem::file_size("TARNWLI.DAT"), 28u);
    ASSERT_EQ(theDiary.First(), 0);
    EXPECT_STREQ(entryText, "kept");
    EXPECT_EQ(theDiary.Next(), 1);
}

TEST_F(StoreFailureTest, FailedIndexWriteIsReported)
{
    std::fclose(theDiary.indexFile);
    theDiary.indexFile = std::fopen("TARNWLI.DAT", "rb");
    ASSERT_NE(theDiary.indexFile, nullptr);
    EXPECT_NE(AddEntry("unindexed", 2), 0);
    EXPECT_EQ(theDiary.First(), 1);
}

}  // namespace

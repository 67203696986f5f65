// The store over a sealed diary: entries saved and read back through the same
// calls as a plain diary's, nothing readable on the disk, damage refused entry
// by entry, and a cut-off save made again under a new nonce.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "sealed/diary_key.h"
#include "store/diary_store.h"
#include "tests/support/diary_fixture.h"

namespace {

using testing_support::DiaryTest;
using testing_support::ReadFileBytes;
using testing_support::ReopenDiary;
using testing_support::UtcTime;
using testing_support::WriteFileBytes;

struct Shown {
    std::string text;  // "<damaged>" for an entry without its header
    Mood mood;
    bool operator==(const Shown& other) const { return text == other.text && mood == other.mood; }
};

std::vector<Shown> WalkDiary()
{
    std::vector<Shown> shown;
    if (theDiary.First() != 0)
        return shown;
    do {
        if (!HasEntryMagic(theDiary.currentHeader.magic))
            shown.push_back({"<damaged>", 0});
        else
            shown.push_back(
                {std::string(entryText, static_cast<std::size_t>(theDiary.loadedTextBytes)),
                 theDiary.currentHeader.mood});
    } while (theDiary.Next() == 0);
    return shown;
}

class SealedStoreTest : public DiaryTest {
protected:
    void SetUp() override
    {
        DiaryTest::SetUp();
        key.MakeNew();
        WriteFileBytes(kKeyFileName, WrapDiaryKey(key, "pass", 4, KdfParameters{10, 1}));
        WriteFileBytes(kDataFile, "");
        UseDiaryKey(&key);
        ReopenDiary();
    }
    void TearDown() override
    {
        UseDiaryKey(nullptr);
        DiaryTest::TearDown();
    }
    void SaveThree()
    {
        ASSERT_EQ(AddEntry("Walked to the harbour", 2, UtcTime(1998, 1, 2, 14, 3, 5)), 0);
        ASSERT_EQ(AddEntry("", -1, UtcTime(1998, 1, 3, 9, 0, 0)), 0);
        ASSERT_EQ(AddEntry(std::string(300, 'z'), 0, UtcTime(2026, 12, 24, 23, 59, 58)), 0);
        ReopenDiary();
    }

    DiaryKey key;
    const std::vector<Shown> three = {
        {"Walked to the harbour", 2}, {"", -1}, {std::string(300, 'z'), 0}};
};

TEST_F(SealedStoreTest, SavesAndReadsBackThroughTheSameCalls)
{
    SaveThree();
    EXPECT_EQ(theDiary.Sealing(), SealedDiary::State::Open);
    EXPECT_EQ(WalkDiary(), three);
    EXPECT_STREQ(theDiary.currentHeader.date.weekday, "Thu");
    EXPECT_EQ(+theDiary.currentHeader.hour, 23);
    ASSERT_EQ(theDiary.Previous(), 0);
    EXPECT_EQ(+theDiary.currentHeader.mood, -1);
    ASSERT_EQ(theDiary.First(), 0);
    ASSERT_EQ(theDiary.Last(), 0);
    EXPECT_EQ(+theDiary.currentHeader.mood, 0);
    EXPECT_EQ(ReadFileBytes(kDataFile).substr(0, 8), "TWSEALED");
    EXPECT_EQ(ReadFileBytes(kIndexFile).size(), 3u * kIndexRecordLength);
}

TEST_F(SealedStoreTest, NothingOfTheEntriesIsOnTheDisk)
{
    SaveThree();
    EntryHeader stamp = MakeEntryHeader(MakeEntryDate(5, 1, 2, 1998), 14, 3, 5, 2, 21);
    stamp.scrambled = 0;
    // Hour, minute, second and mood as a plain header holds them.
    const std::string stamped(reinterpret_cast<const char*>(&stamp.hour), 16);
    for (const char* file : {kDataFile, kIndexFile, kKeyFileName}) {
        const std::string bytes = ReadFileBytes(file);
        for (const std::string& piece :
             {std::string("harbour"), std::string("zzzz"), std::string("Fri"), std::string("Jan"),
              std::string("1998"), std::string("2026"), std::string("Dec"), std::string("02\0", 3),
              stamped})
            EXPECT_EQ(bytes.find(piece), std::string::npos) << file << " holds " << piece;
    }
}

TEST_F(SealedStoreTest, WithoutTheKeyNothingShowsAndNothingSaves)
{
    SaveThree();
    const std::string data = ReadFileBytes(kDataFile);
    DiaryKey other;
    other.MakeNew();
    for (const DiaryKey* wrongKey : std::vector<const DiaryKey*>{nullptr, &other}) {
        UseDiaryKey(wrongKey);
        ReopenDiary();
        EXPECT_EQ(theDiary.Sealing(), SealedDiary::State::Locked);
        EXPECT_EQ(theDiary.First(), 1);
        EXPECT_NE(AddEntry("plain text into a sealed diary", 1), 0);
        EXPECT_EQ(ReadFileBytes(kDataFile), data);
    }
}

TEST_F(SealedStoreTest, AFlippedByteRefusesItsEntryOrTheWholeDiary)
{
    SaveThree();
    for (const char* file : {kDataFile, kIndexFile}) {
        const std::string bytes = ReadFileBytes(file);
        for (std::size_t at = 0; at < bytes.size(); ++at) {
            std::string changed = bytes;
            changed[at] = static_cast<char>(changed[at] ^ 0x40);
            WriteFileBytes(file, changed);
            ReopenDiary();
            const std::vector<Shown> shown = WalkDiary();
            SCOPED_TRACE(std::string(file) + " byte " + std::to_string(at));
            if (file == kDataFile && at < kSealedDataHeaderBytes) {
                EXPECT_TRUE(shown.empty());
            } else {
                ASSERT_EQ(shown.size(), three.size());
                int refused = 0;
                for (std::size_t i = 0; i < shown.size(); ++i) {
                    if (shown[i].text == "<damaged>")
                        ++refused;
                    else
                        EXPECT_EQ(shown[i], three[i]);
                }
                EXPECT_EQ(refused, 1);
            }
        }
        WriteFileBytes(file, bytes);
    }
}

TEST_F(SealedStoreTest, SwappedRecordsAreRefused)
{
    SaveThree();
    const std::string index = ReadFileBytes(kIndexFile);
    WriteFileBytes(kIndexFile, index.substr(28, 28) + index.substr(0, 28) + index.substr(56));
    ReopenDiary();
    EXPECT_EQ(WalkDiary(), (std::vector<Shown>{{"<damaged>", 0}, {"<damaged>", 0}, three[2]}));
}

TEST_F(SealedStoreTest, ASaveCutOffAndMadeAgainAtItsPlaceTakesANewNonce)
{
    SaveThree();
    const std::string data = ReadFileBytes(kDataFile), index = ReadFileBytes(kIndexFile);
    ASSERT_EQ(AddEntry("the first try", 1), 0);
    const std::string firstTry = ReadFileBytes(kDataFile).substr(data.size());
    // A power cut took the save's bytes away; a torn record of it is left.
    WriteFileBytes(kDataFile, data);
    WriteFileBytes(kIndexFile, index + ReadFileBytes(kIndexFile).substr(index.size(), 11));
    ReopenDiary();
    ASSERT_EQ(AddEntry("the other try", 1), 0);
    const std::string secondTry = ReadFileBytes(kDataFile).substr(data.size());
    ASSERT_EQ(firstTry.size(), secondTry.size());
    EXPECT_NE(firstTry.substr(12, 12), secondTry.substr(12, 12));
    ReopenDiary();
    std::vector<Shown> four = three;
    four.push_back({"the other try", 1});
    EXPECT_EQ(WalkDiary(), four);
}

TEST_F(SealedStoreTest, StrayBytesOfAKilledSaveStayHarmless)
{
    SaveThree();
    const std::string index = ReadFileBytes(kIndexFile);
    ASSERT_EQ(AddEntry("killed before its record", 1), 0);
    WriteFileBytes(kIndexFile, index);  // its frame on the disk, its record not
    ReopenDiary();
    EXPECT_EQ(WalkDiary(), three);
    ASSERT_EQ(AddEntry("after the kill", 2), 0);
    ReopenDiary();
    std::vector<Shown> four = three;
    four.push_back({"after the kill", 2});
    EXPECT_EQ(WalkDiary(), four);
}

}  // namespace

// A recomputation goes on from the count and sum it kept while the diary only
// grows: after every step of random sequences of appends, torn tails, damaged
// records and replaced files, its results and the store's state equal those of
// a walk over every entry from the same start.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "graph/mood_statistics.h"
#include "store/diary_store.h"
#include "tests/support/diary_fixture.h"
#include "tests/support/statistics_walk.h"

using testing_support::DiaryTest;
using testing_support::ReadFileBytes;
using testing_support::ReopenDiary;
using testing_support::Statistics;
using testing_support::StoreState;
using testing_support::WalkEveryEntry;
using testing_support::WriteFileBytes;

namespace {

void AppendBytes(const char* name, const std::string& bytes)
{
    std::ofstream out(name, std::ios::binary | std::ios::app);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string BytesOf(const void* record, std::size_t size)
{
    return std::string(static_cast<const char*>(record), size);
}

class KeptCountTest : public DiaryTest {
protected:
    // Runs the update as the graph's paint does and the full walk from the
    // same start; both must end alike.
    void UpdateAndCompare()
    {
        const StoreState before = StoreState::Now();
        const Statistics kept = Statistics::Kept(0, barCount, barMoods);
        const Statistics walked = WalkEveryEntry(kept);
        const StoreState afterWalk = StoreState::Now();
        before.Restore();

        graphDirty = 1;
        const int answer = UpdateMoodStatistics(barCount, barMoods);
        EXPECT_EQ(graphDirty, 0);
        const Statistics updated = Statistics::Kept(answer, barCount, barMoods);
        ASSERT_TRUE(updated == walked)
            << "entries " << updated.entryCount << " / " << walked.entryCount << ", average "
            << updated.averageMood << " / " << walked.averageMood << ", dates '"
            << updated.dateRangeText << "' / '" << walked.dateRangeText << "', bars "
            << updated.barCount << " / " << walked.barCount;
        ASSERT_TRUE(StoreState::Now() == afterWalk);
    }

    int Add(std::mt19937& random)
    {
        const Mood mood = static_cast<Mood>(random() % 5) - 2;
        return AddEntry(std::string(random() % 40, static_cast<char>('a' + random() % 26)), mood,
                        static_cast<std::time_t>(random() % 4000000000U));
    }

    // A record for an entry that a damaged or foreign writer left.
    static std::string Record(std::int32_t offset, std::int32_t headerLength,
                              std::int32_t textLength)
    {
        IndexRecord record{};
        record.date = EntryDate{"Sun", "Jan", "01", "2000"};
        record.headerLength = headerLength;
        record.textLength = textLength;
        record.offset = offset;
        return BytesOf(&record, sizeof record);
    }

    static std::string Header(Mood mood, std::int32_t textLength)
    {
        EntryHeader header{};
        header.date = EntryDate{"Mon", "Feb", "02", "1999"};
        header.scrambled = 1;
        header.mood = mood;
        header.headerLength = kHeaderLength;
        header.textLength = textLength;
        return BytesOf(&header, sizeof header);
    }

    void DamageOrTear(std::mt19937& random)
    {
        const auto dataSize = static_cast<std::int32_t>(std::filesystem::file_size("TARNWLE.DAT"));
        switch (random() % 8) {
        case 0:  // an index record torn by a kill
            AppendBytes("TARNWLI.DAT", std::string(1 + random() % 27, '\x07'));
            break;
        case 1:  // a whole record of zeros, as a power cut may leave
            AppendBytes("TARNWLI.DAT", std::string(kIndexRecordLength, '\0'));
            break;
        case 2:  // a data file torn inside a header
            AppendBytes("TARNWLE.DAT", Header(1, 0).substr(0, 1 + random() % 46));
            break;
        case 3:
            AppendBytes("TARNWLI.DAT", Record(-1, kHeaderLength, 0));
            break;
        case 4:
            AppendBytes("TARNWLI.DAT", Record(-7, kHeaderLength, 0));
            break;
        case 5:  // pointing where the next entry's header will land: it reads once that is written
            AppendBytes("TARNWLI.DAT", Record(dataSize, kHeaderLength, 3));
            break;
        case 6:  // a mood no dialog writes, a short header, a text longer than the buffer
            AppendBytes("TARNWLI.DAT",
                        Record(dataSize, static_cast<std::int32_t>(random() % 48), 5000) +
                            Record(static_cast<std::int32_t>(random() % 64), kHeaderLength, 10));
            AppendBytes("TARNWLE.DAT", Header(static_cast<Mood>(random() % 100) - 50, 5000));
            break;
        default:  // a header at the data file's end that no record yet points at
            AppendBytes("TARNWLE.DAT", Header(2, 0));
            break;
        }
    }

    // A new pair of files in the place of the old, made from these with the
    // first mood changed: the last record stays byte-equal. Renamed over the
    // old while the store reads them, or written anew once it has closed them
    // (the system may then give the new files the old ones' identities).
    void Replace(std::mt19937& random, bool whileOpen)
    {
        std::string data = ReadFileBytes("TARNWLE.DAT");
        if (data.size() >= kHeaderLength)
            data[offsetof(EntryHeader, mood)] = static_cast<char>(random() % 5 - 2);
        const std::string index = ReadFileBytes("TARNWLI.DAT");
#ifdef _WIN32
        whileOpen = false;  // Windows renames nothing over a file that is open
#endif
        if (whileOpen) {
            WriteFileBytes("NEW.DAT", data);
            std::filesystem::rename("NEW.DAT", "TARNWLE.DAT");
            WriteFileBytes("NEW.DAT", index);
            std::filesystem::rename("NEW.DAT", "TARNWLI.DAT");
            return;
        }
        theDiary.CloseFiles();
        std::filesystem::remove("TARNWLE.DAT");
        std::filesystem::remove("TARNWLI.DAT");
        WriteFileBytes("TARNWLE.DAT", data);
        WriteFileBytes("TARNWLI.DAT", index);
        ReopenDiary();
    }

    // What the Read dialog leaves loaded: a walk that starts on a record that
    // points nowhere carries it.
    static void MoveCursor(std::mt19937& random)
    {
        theDiary.First();
        for (auto steps = random() % 6; steps > 0; --steps)
            theDiary.Next();
    }

    std::int32_t barCount = 0;
    std::int32_t barMoods[kMaxBars + 1] = {};
};

TEST_F(KeptCountTest, RandomSequencesEqualTheFullWalkAfterEveryStep)
{
    for (unsigned seed = 1; seed <= 12; ++seed) {
        SCOPED_TRACE(seed);
        theDiary.CloseFiles();
        std::filesystem::remove("TARNWLE.DAT");
        std::filesystem::remove("TARNWLI.DAT");
        ReopenDiary();
        std::mt19937 random(seed);
        for (int step = 0; step < 40; ++step) {
            SCOPED_TRACE(step);
            switch (random() % 10) {
            case 0:
            case 1:
            case 2:
                for (auto n = 1 + random() % 40; n > 0; --n)
                    ASSERT_EQ(Add(random), 0);
                break;
            case 3:
            case 4:
                DamageOrTear(random);
                break;
            case 5:
                Replace(random, random() % 2 == 0);
                break;
            case 6:
                ReopenDiary();
                break;
            case 7:
                MoveCursor(random);
                break;
            default:  // a repaint with nothing new
                break;
            }
            ASSERT_NO_FATAL_FAILURE(UpdateAndCompare());
        }
    }
}

TEST_F(KeptCountTest, AppendsAreTheOnlyEntriesWalked)
{
    std::mt19937 random(7);
    for (int i = 0; i < 100; ++i)
        ASSERT_EQ(Add(random), 0);
    UpdateAndCompare();
    EXPECT_EQ(EntriesWalkedByLastRecomputation(), 99);

    for (int i = 0; i < 3; ++i)
        ASSERT_EQ(Add(random), 0);
    UpdateAndCompare();
    EXPECT_EQ(EntriesWalkedByLastRecomputation(), 3);
    UpdateAndCompare();
    EXPECT_EQ(EntriesWalkedByLastRecomputation(), 0);

    // The last counted record rewritten in place: everything again.
    std::string index = ReadFileBytes("TARNWLI.DAT");
    index[index.size() - 1] ^= 1;
    WriteFileBytes("TARNWLI.DAT", index);
    UpdateAndCompare();
    EXPECT_EQ(EntriesWalkedByLastRecomputation(), 102);

    // Cut shorter, then grown back past where it was.
    index.resize(index.size() - 2 * kIndexRecordLength);
    WriteFileBytes("TARNWLI.DAT", index);
    UpdateAndCompare();
    ASSERT_EQ(Add(random), 0);
    ASSERT_EQ(Add(random), 0);
    ASSERT_EQ(Add(random), 0);
    UpdateAndCompare();
    EXPECT_EQ(entryCount, 104);
    EXPECT_EQ(EntriesWalkedByLastRecomputation(), 3);
}

}  // namespace

// Power cuts at random moments of appends, settings saves and exports, on the
// simulated disk: whatever had returned success is still there byte for byte,
// and the diary opens, walks and takes the next entry. glibc only.
#include <gtest/gtest.h>

#if defined(__GLIBC__)

#include <cstdio>
#include <cstring>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "settings/settings_file.h"
#include "store/diary_store.h"
#include "store/text_export.h"
#include "tests/support/diary_fixture.h"
#include "tests/support/simulated_disk.h"

using testing_support::DiaryTest;
using testing_support::ReopenDiary;
using testing_support::SimulatedDisk;

namespace {

struct SavedEntry {
    std::string text;
    Mood mood;
};

// What the disk must hold after a cut: everything whose save had returned success.
struct Promised {
    std::vector<SavedEntry> entries;
    std::optional<std::string> settings;
    std::optional<std::string> exported;
};

std::vector<SavedEntry> Walk()
{
    std::vector<SavedEntry> found;
    for (int status = theDiary.First(); status == 0; status = theDiary.Next())
        found.push_back({std::string(entryText, static_cast<std::size_t>(LoadedTextLength())),
                         theDiary.currentHeader.mood});
    return found;
}

bool Same(const SavedEntry& a, const SavedEntry& b) { return a.text == b.text && a.mood == b.mood; }

class PowerCutTest : public DiaryTest {
protected:
    std::mt19937 random{20261224};
    int serial = 0;

    SavedEntry NextEntry()
    {
        ++serial;
        std::string text = "entry " + std::to_string(serial) + " ";
        // Lengths from none to a few sectors, so records and texts cross sector ends.
        text.append(std::uniform_int_distribution<std::size_t>(0, 1500)(random),
                    static_cast<char>('a' + serial % 26));
        return {text, serial % 5 - 2};
    }

    // One save of a random kind; what it promised when it returned success.
    // An append that fails may still show up after the cut (its record may have reached the disk).
    void RandomSave(SimulatedDisk& disk, Promised& promised, std::optional<SavedEntry>& inFlight)
    {
        const int kind = std::uniform_int_distribution<int>(0, 9)(random);
        if (kind < 6) {
            const SavedEntry entry = NextEntry();
            inFlight = entry;
            if (AddEntry(entry.text, entry.mood) == 0) {
                promised.entries.push_back(entry);
                inFlight.reset();
            }
        } else if (kind < 8) {
            std::snprintf(theSettings.userName, sizeof theSettings.userName, "user %d", serial);
            std::snprintf(theSettings.password, sizeof theSettings.password, "pw%d", serial);
            theSettings.startMinimized = serial % 2;
            if (theDiary.SaveSettings() == 0)
                promised.settings = disk.Contents("TARNWL.CFG");
        } else if (ExportDiaryToText() == ExportResult::Written) {
            promised.exported = disk.Contents("TARNWL.TXT");
        }
    }

    // After the power returns: every promise kept, and the diary still works.
    void CheckAfterTheCut(SimulatedDisk& disk, Promised& promised,
                          const std::optional<SavedEntry>& inFlight)
    {
        ReopenDiary();
        const std::vector<SavedEntry> found = Walk();
        ASSERT_GE(found.size(), promised.entries.size());
        ASSERT_LE(found.size(), promised.entries.size() + 1);
        for (std::size_t i = 0; i < promised.entries.size(); ++i)
            ASSERT_TRUE(Same(found[i], promised.entries[i]))
                << "entry " << i << " of " << found.size();
        if (found.size() > promised.entries.size()) {
            ASSERT_TRUE(inFlight.has_value());
            ASSERT_TRUE(Same(found.back(), *inFlight));
            promised.entries.push_back(*inFlight);
        }
        if (promised.settings) {
            ASSERT_EQ(disk.Contents("TARNWL.CFG"), *promised.settings);
        }
        if (promised.exported) {
            ASSERT_EQ(disk.Contents("TARNWL.TXT"), *promised.exported);
        }

        const SavedEntry next = NextEntry();
        ASSERT_EQ(AddEntry(next.text, next.mood), 0);
        promised.entries.push_back(next);
        const std::vector<SavedEntry> after = Walk();
        ASSERT_EQ(after.size(), promised.entries.size());
        ASSERT_TRUE(Same(after.back(), next));
    }
};

TEST_F(PowerCutTest, EverySaveThatReturnedSurvivesTheCut)
{
    constexpr int kCuts = 1500;
    constexpr int kCutsPerDisk = 60;  // a fresh disk now and then keeps the diary small
    int survived = 0;
    int cutAppends = 0;
    for (int first = 0; first < kCuts && !HasFailure(); first += kCutsPerDisk) {
        SimulatedDisk disk;
        ReopenDiary();
        Promised promised;
        for (int cut = first; cut < first + kCutsPerDisk && cut < kCuts && !HasFailure(); ++cut) {
            disk.CutPowerAfter(std::uniform_int_distribution<int>(0, 24)(random));
            std::optional<SavedEntry> inFlight;
            while (!disk.PowerIsOff())
                RandomSave(disk, promised, inFlight);
            cutAppends += inFlight.has_value() ? 1 : 0;
            disk.RestorePower(random);
            CheckAfterTheCut(disk, promised, inFlight);
            if (!HasFailure())
                ++survived;
        }
        ReopenDiary();
    }
    EXPECT_EQ(survived, kCuts);
    std::printf("[ power cuts ] %d power cuts survived (%d during an append)\n", survived,
                cutAppends);
}

// A new diary's file names reach the disk with their folder: the first save
// that returned must find them there after the cut.
TEST_F(PowerCutTest, TheFirstSaveOfANewDiarySurvivesACut)
{
    SimulatedDisk disk;
    ReopenDiary();
    ASSERT_EQ(AddEntry("first", 1), 0);
    disk.CutPowerAfter(0);
    disk.RestorePower(random);
    ReopenDiary();
    ASSERT_EQ(Walk().size(), 1u);
    EXPECT_EQ(Walk()[0].text, "first");
    ReopenDiary();
}

}  // namespace

#endif

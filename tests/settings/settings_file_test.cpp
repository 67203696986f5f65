/*
 * Checks that the settings record survives the trip to TARNWL.CFG and back, and that loading it
 * sets the access flags. Tests fill the global theSettings and save it through theDiary, or write
 * the file's bytes directly. They then wipe memory and load again, so what they compare comes from
 * the file. The access gate stays closed only when both name and password are present.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "settings/settings_file.h"
#include "store/byte_operations.h"
#include "store/diary_store.h"
#include "tests/support/diary_fixture.h"

using testing_support::DiaryTest;
using testing_support::ReadFileBytes;
using testing_support::WriteFileBytes;

namespace {

class SettingsTest : public DiaryTest {
protected:
    // Clearing the record first leaves no bytes of an earlier case behind the new strings. strcpy
    // checks no lengths, so names must stay within 29 characters and passwords within 14. A failed
    // assertion leaves only this helper, not the calling test.
    static void Store(const char* name, const char* password, std::int32_t startMinimized)
    {
        std::memset(&theSettings, 0, sizeof theSettings);
        std::strcpy(theSettings.userName, name);
        std::strcpy(theSettings.password, password);
        theSettings.startMinimized = startMinimized;
        ASSERT_EQ(theDiary.SaveSettings(), 0);
    }
    // Starts from the denied state, so access found granted afterwards was granted by
    // LoadSettings.
    static void LoadClosed()
    {
        std::memset(&theSettings, 0, sizeof theSettings);
        accessGranted = 0;
        accessDenied = 1;
        theDiary.LoadSettings();
    }
};

TEST_F(SettingsTest, MissingFileIsTheOpenUnprotectedState)
{
    // Stale values show that loading without a file clears the record instead of leaving it alone.
    std::strcpy(theSettings.userName, "stale");
    theSettings.startMinimized = 1;
    theDiary.LoadSettings();
    EXPECT_STREQ(theSettings.userName, "");
    EXPECT_STREQ(theSettings.password, "");
    EXPECT_EQ(+theSettings.startMinimized, 0);
    EXPECT_EQ(accessGranted, 1);
    EXPECT_EQ(accessDenied, 0);
    EXPECT_FALSE(std::filesystem::exists("TARNWL.CFG"));
}

TEST_F(SettingsTest, OnlyACompletePairKeepsTheGateClosed)
{
    struct Case {
        const char* name;
        const char* password;
        bool closed;
    };
    for (const Case& c : {Case{"", "", false}, Case{"Anna", "", false}, Case{"", "secret", false},
                          Case{"Anna", "secret", true}}) {
        Store(c.name, c.password, 0);
        LoadClosed();
        EXPECT_EQ(accessGranted, c.closed ? 0 : 1) << c.name << "/" << c.password;
        EXPECT_EQ(accessDenied, c.closed ? 1 : 0) << c.name << "/" << c.password;
        EXPECT_STREQ(theSettings.userName, c.name);
        EXPECT_STREQ(theSettings.password, c.password);
    }
}

TEST_F(SettingsTest, RecordIsStoredWithOnlyThePasswordScrambled)
{
    Store("Anna Smith", "abcdefghijklmn", 1);  // 14 characters, the longest
    const std::string file = ReadFileBytes("TARNWL.CFG");
    // Name 30, password 15 and the flag 4 bytes, which puts the fields at 0, 30 and 45.
    ASSERT_EQ(file.size(), 49u);
    EXPECT_EQ(file.substr(0, 11), std::string("Anna Smith\0", 11));
    std::string password = "abcdefghijklmn";
    ScrambleBytes(password.data(), password.size());
    // Only the 14 characters are scrambled; the terminator is stored as it is.
    EXPECT_EQ(file.substr(30, 15), password + '\0');
    EXPECT_EQ(file.substr(45, 4), std::string("\1\0\0\0", 4));
    EXPECT_STREQ(theSettings.password, "abcdefghijklmn");  // memory stays plain

    LoadClosed();
    EXPECT_STREQ(theSettings.userName, "Anna Smith");
    EXPECT_STREQ(theSettings.password, "abcdefghijklmn");
    EXPECT_EQ(+theSettings.startMinimized, 1);
}

// If saving left the password scrambled in memory, the second save would scramble it again and the
// bytes would differ.
TEST_F(SettingsTest, SavingTwiceWritesTheSameBytes)
{
    Store("Anna", "pw", 0);
    const std::string first = ReadFileBytes("TARNWL.CFG");
    ASSERT_EQ(theDiary.SaveSettings(), 0);
    EXPECT_EQ(ReadFileBytes("TARNWL.CFG"), first);
    EXPECT_STREQ(theSettings.password, "pw");
}

// A character equal to scrambleKey reads back as the end of the password, so "ab", key, "cd"
// returns as "ab". PasswordIsStorable exists to turn such passwords down beforehand.
TEST_F(SettingsTest, KeyCharacterEndsTheStoredPassword)
{
    const char key[2] = {static_cast<char>(scrambleKey), '\0'};
    EXPECT_FALSE(PasswordIsStorable((std::string("ab") + key + "cd").c_str()));
    EXPECT_TRUE(PasswordIsStorable("abcd"));

    Store("Anna", (std::string("ab") + key + "cd").c_str(), 0);
    LoadClosed();
    EXPECT_STREQ(theSettings.password, "ab");
    EXPECT_EQ(accessGranted, 0);

    // With the key character first, nothing is left of the password, the pair is incomplete and
    // the gate opens.
    Store("Anna", (std::string(key) + "cd").c_str(), 0);
    LoadClosed();
    EXPECT_STREQ(theSettings.password, "");
    EXPECT_EQ(accessGranted, 1);
}

TEST_F(SettingsTest, DamagedFilesLoadWithinTheRecord)
{
    WriteFileBytes("TARNWL.CFG", "Anna");  // short, no terminator
    LoadClosed();
    EXPECT_STREQ(theSettings.userName, "Anna");
    EXPECT_STREQ(theSettings.password, "");
    EXPECT_EQ(+theSettings.startMinimized, 0);
    EXPECT_EQ(accessGranted, 1);

    WriteFileBytes("TARNWL.CFG", std::string(49, 'A'));  // no terminators at all
    LoadClosed();
    // The last byte of each text field has to become a terminator: 30 gives 29 characters, 15
    // gives 14.
    EXPECT_EQ(std::strlen(theSettings.userName), 29u);
    EXPECT_EQ(std::strlen(theSettings.password), 14u);
    EXPECT_EQ(accessGranted, 0);  // a complete pair still guards

    WriteFileBytes("TARNWL.CFG", std::string(200, 'B'));  // longer than a record
    LoadClosed();
    EXPECT_EQ(std::strlen(theSettings.userName), 29u);
}

TEST_F(SettingsTest, UncreatableFileIsReportedAndMemoryKept)
{
    // A directory of that name makes creating the file fail.
    std::filesystem::create_directory("TARNWL.CFG");
    std::strcpy(theSettings.userName, "Anna");
    EXPECT_NE(theDiary.SaveSettings(), 0);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], "Cannot create configuration file");
    EXPECT_STREQ(theSettings.userName, "Anna");
    EXPECT_TRUE(testing_support::TemporaryFilesHere().empty());
}

}  // namespace

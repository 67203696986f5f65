// A fresh, empty folder with the store reopened in it, a fixed clock and a
// recorder in place of the ownerless message box.
#pragma once

#include <gtest/gtest.h>

#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include "store/diary_store.h"

namespace testing_support {

// Seconds since 1970 for a UTC calendar moment.
std::time_t UtcTime(int year, int month, int day, int hour, int minute, int second);

// Sets TZ for the C runtime of this build (POSIX or Windows form alike, e.g. "UTC0", "EST5").
void SetTimeZone(const char* zone);

std::string ReadFileBytes(const std::filesystem::path& path);
void WriteFileBytes(const std::filesystem::path& path, const std::string& bytes);

// The files in the current folder named as the new copies written beside a file are.
std::vector<std::string> TemporaryFilesHere();

// Closes and reopens both diary files in the current folder, as a new run would.
void ReopenDiary();

// The texts of the open diary's entries, first to last, as Read steps through them.
std::vector<std::string> WalkTexts();

class DiaryTest : public ::testing::Test {
public:
    static std::time_t now;                    // what the test clock answers
    static std::vector<std::string> messages;  // ownerless message boxes shown
    // AddEntry for code outside a test body (a forked writer process).
    static int AddEntryForChild(const std::string& text, Mood mood);

protected:
    void SetUp() override;
    void TearDown() override;

    // Appends an entry through the store as the Add dialog does, stamped at `when`.
    int AddEntry(const std::string& text, Mood mood, std::time_t when);
    int AddEntry(const std::string& text, Mood mood);

    std::filesystem::path folder;

private:
    std::filesystem::path previousFolder;
};

}  // namespace testing_support

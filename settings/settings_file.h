// The settings record "TARNWL.CFG" and the two access flags it can open.
#pragma once

#include <cstdint>

#include "store/diary_format.h"  // kSettingsFileName

#pragma pack(push, 1)
struct Settings {
    char userName[30];            // plain, zero-terminated, at most 29 characters
    char password[15];            // plain in memory; scrambled up to its zero in the file
    std::int32_t startMinimized;  // 1: start the main window minimized
};
#pragma pack(pop)
static_assert(sizeof(Settings) == 49, "the settings record is 49 bytes on disk");

extern Settings theSettings;

// The access gate's outcome; they always hold opposite values between operations.
extern std::int32_t accessGranted;  // starts 0; 1: open for the rest of the run
extern std::int32_t accessDenied;   // starts 1

// True when a password typed by the user would survive the file: a character
// equal to the scramble key would be stored as the password's end.
bool PasswordIsStorable(const char* password);

#include "settings/settings_file.h"

#include <cstdio>
#include <cstring>

#include "store/diary_format.h"
#include "store/diary_store.h"
#include "store/system_seams.h"
#include "store/write_beside.h"

Settings theSettings;
std::int32_t accessGranted = 0;
std::int32_t accessDenied = 1;

namespace {

// XORs each byte up to the first zero met, inside the field. The zero that
// ends the loop may be one the XOR has just made.
void ScramblePassword(char (&password)[sizeof Settings::password])
{
    for (char& byte : password) {
        if (byte == '\0')
            break;
        byte = static_cast<char>(byte ^ scrambleKey);
        if (byte == '\0')
            break;
    }
}

void UnscramblePassword(char (&password)[sizeof Settings::password])
{
    for (char& byte : password) {
        if (byte == '\0')
            break;
        byte = static_cast<char>(byte ^ scrambleKey);
    }
}

}  // namespace

bool PasswordIsStorable(const char* password)
{
    return std::strchr(password, static_cast<char>(scrambleKey)) == nullptr;
}

void TWMain::LoadSettings()
{
    // Read-only access is enough: a settings file we may not write must still
    // guard the diary.
    std::FILE* file = OpenDiskFile(kSettingsFileName, "rb");
    if (file) {
        // A short file leaves the rest of the record empty rather than stale.
        Settings loaded{};
        (void)std::fread(&loaded, 1, sizeof loaded, file);
        std::fclose(file);
        UnscramblePassword(loaded.password);
        loaded.userName[sizeof loaded.userName - 1] = '\0';
        loaded.password[sizeof loaded.password - 1] = '\0';
        theSettings = loaded;
        if (theSettings.userName[0] != '\0' && theSettings.password[0] != '\0')
            return;
    } else {
        theSettings.userName[0] = '\0';
        theSettings.password[0] = '\0';
        theSettings.startMinimized = 0;
    }
    accessGranted = 1;
    accessDenied = 0;
}

int TWMain::SaveSettings()
{
    // The new record goes into a file of its own and replaces the old one only
    // when whole: a save that fails part-way must not leave the gate open.
    Settings copy = theSettings;
    ScramblePassword(copy.password);
    const ReplaceOutcome outcome = WriteBesideAndReplace(kSettingsFileName, [&](std::FILE* file) {
        return std::fwrite(&copy, sizeof copy, 1, file) == 1;
    });
    if (outcome.Succeeded())
        return 0;
    // A file that cannot be made or cannot take the old name's place (a folder, a
    // read-only file) cannot be created; one that fails part-way cannot be written.
    ShowSystemMessage(outcome.failure == ReplaceFailure::CannotWrite
                          ? "Cannot write configuration file"
                          : "Cannot create configuration file");
    return 1;
}

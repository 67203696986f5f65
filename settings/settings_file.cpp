#include "settings/settings_file.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "store/diary_format.h"
#include "store/diary_store.h"
#include "store/system_seams.h"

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
    std::string temporary;
    std::FILE* file = CreateBesideDiskFile(kSettingsFileName, temporary);
    if (!file) {
        ShowSystemMessage("Cannot create configuration file");
        return 1;
    }
    Settings copy = theSettings;
    ScramblePassword(copy.password);
    bool written = std::fwrite(&copy, sizeof copy, 1, file) == 1;
    // Flushed before the close: some runtimes' fclose does not report a failed flush.
    written = FlushToDisk(file) && written;
    written = std::fclose(file) == 0 && written;
    if (!written) {
        RemoveDiskFile(temporary.c_str());
        ShowSystemMessage("Cannot write configuration file");
        return 1;
    }
    // The old name cannot be taken over (a folder, a read-only file).
    if (!ReplaceDiskFile(temporary.c_str(), kSettingsFileName)) {
        RemoveDiskFile(temporary.c_str());
        ShowSystemMessage("Cannot create configuration file");
        return 1;
    }
    return 0;
}

#include "tool/backup/backup_layout.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <sstream>

#include "sealed/sealed_format.h"
#include "store/digits.h"
#include "store/system_seams.h"
#include "tool/inspect/diary_scan.h"
#include "tool/text/iso_date.h"

namespace {

constexpr const char* kNamePrefix = "Tarnwell-";
constexpr const char* kManifestTitle = "Tarnwell backup";

bool IsHex64(const std::string& text)
{
    return text.size() == 64 && std::all_of(text.begin(), text.end(), [](char c) {
               return IsDigit(c) || (c >= 'a' && c <= 'f');
           });
}

// A count of at most 2^63 - 1: the entries and problems are signed, and so are file sizes.
bool ReadCount(const std::string& text, std::uint64_t& value)
{
    if (text.empty() || text.size() > 19 || !AllDigits(text, 0, text.size()))
        return false;
    value = std::stoull(text);
    return value <= static_cast<std::uint64_t>(INT64_MAX);
}

}  // namespace

const std::vector<std::string>& BackupDiaryFiles()
{
    static const std::vector<std::string> files = {kIndexFile, kDataFile, kSettingsFileName,
                                                   kKeyFileName};
    return files;
}

bool IsBackupDiaryFile(const std::string& name)
{
    const auto& files = BackupDiaryFiles();
    return std::find(files.begin(), files.end(), name) != files.end();
}

std::string BackupName(std::time_t when)
{
    ReloadTimeZone();
    const std::tm* local = std::localtime(&when);
    char time[32];
    std::snprintf(time, sizeof time, "-%02d%02d%02d", local->tm_hour, local->tm_min, local->tm_sec);
    return kNamePrefix + IsoDateText(local->tm_year + 1900, local->tm_mon + 1, local->tm_mday) +
           time;
}

bool IsBackupName(const std::string& name)
{
    const std::string prefix = kNamePrefix;
    // Tarnwell-YYYY-MM-DD-HHMMSS
    const std::size_t length = prefix.size() + 17;
    const std::string suffix = name.size() > length ? name.substr(length) : "";
    return name.size() >= length && name.compare(0, prefix.size(), prefix) == 0 &&
           AllDigits(name, prefix.size(), 4) && name[prefix.size() + 4] == '-' &&
           AllDigits(name, prefix.size() + 5, 2) && name[prefix.size() + 7] == '-' &&
           AllDigits(name, prefix.size() + 8, 2) && name[prefix.size() + 10] == '-' &&
           AllDigits(name, prefix.size() + 11, 6) && (suffix.empty() || suffix == kEncryptedSuffix);
}

std::string ManifestText(const Manifest& manifest)
{
    std::string text = std::string(kManifestTitle) + "\n";
    text += "entries " + std::to_string(manifest.entries) + "\n";
    text += "problems " + std::to_string(manifest.problems) + "\n";
    for (const ManifestFile& file : manifest.files)
        text += "file " + file.name + " size " + std::to_string(file.size) + " sha256 " +
                file.sha256 + "\n";
    return text;
}

bool ParseManifest(const std::string& text, Manifest& manifest, std::string& why)
{
    manifest = Manifest{};
    std::istringstream lines(text);
    std::string line;
    int number = 0;
    auto wrong = [&] {
        why = "line " + std::to_string(number) + " is not as a backup writes it";
        return false;
    };
    bool sawEntries = false;
    bool sawProblems = false;
    while (std::getline(lines, line)) {
        ++number;
        std::istringstream words(line);
        std::vector<std::string> word;
        for (std::string each; words >> each;)
            word.push_back(each);
        std::uint64_t count = 0;
        if (number == 1) {
            if (line != kManifestTitle)
                return wrong();
        } else if (word.size() == 2 && word[0] == "entries" && !sawEntries &&
                   ReadCount(word[1], count)) {
            manifest.entries = static_cast<std::int64_t>(count);
            sawEntries = true;
        } else if (word.size() == 2 && word[0] == "problems" && !sawProblems &&
                   ReadCount(word[1], count)) {
            manifest.problems = static_cast<std::int64_t>(count);
            sawProblems = true;
        } else if (word.size() == 6 && word[0] == "file" && IsBackupDiaryFile(word[1]) &&
                   word[2] == "size" && ReadCount(word[3], count) && word[4] == "sha256" &&
                   IsHex64(word[5])) {
            for (const ManifestFile& file : manifest.files) {
                if (file.name == word[1])
                    return wrong();
            }
            manifest.files.push_back({word[1], count, word[5]});
        } else {
            return wrong();
        }
    }
    if (number == 0 || !sawEntries) {
        why = "it is cut short";
        return false;
    }
    return true;
}

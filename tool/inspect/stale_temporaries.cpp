#include "tool/inspect/stale_temporaries.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "store/diary_format.h"
#include "store/diary_lock.h"
#include "store/system_seams.h"
#include "tool/inspect/placed_import.h"

namespace fs = std::filesystem;

namespace {

// Files written beside one of these names, and the work folders of the tool.
const char* const kReplacedNames[] = {kDataFile,    kIndexFile,    kSettingsFileName,
                                      "TARNWL.TXT", "TARNWLE.BAK", "TARNWLI.BAK"};
const char* const kWorkFolderStems[] = {".tarnwell-backup-", ".tarnwell-verify-"};

// `stem`, then 16 hex digits, then ".tmp".
bool IsStemAndRandom(const std::string& name, const std::string& stem)
{
    return IsStemRandomAndSuffix(name, stem, kTemporarySuffix);
}

bool IsOurTemporary(const std::string& name)
{
    for (const char* replaced : kReplacedNames) {
        if (IsStemAndRandom(name, std::string(replaced) + "."))
            return true;
    }
    for (const char* stem : kWorkFolderStems) {
        if (IsStemAndRandom(name, stem))
            return true;
    }
    // An import's staging folder never decided (a decided one is finished, not removed).
    return IsStemAndRandom(name, std::string(kImportStagingStem) + ".");
}

}  // namespace

std::vector<std::string> StaleTemporaries()
{
    std::vector<std::string> names;
    std::error_code error;
    for (const fs::directory_entry& entry : fs::directory_iterator(".", error)) {
        const std::string name = entry.path().filename().string();
        if (IsOurTemporary(name))
            names.push_back(name);
    }
    std::sort(names.begin(), names.end());
    return names;
}

std::string StaleTemporaryNote(const std::string& name)
{
    return name +
           ": left by a run of the tool that was cut off (a temporary copy, never the diary "
           "itself); the next backup or repair --write removes it while Tarnwell is closed";
}

std::vector<std::string> RemoveStaleTemporaries()
{
    std::vector<std::string> removed;
    const std::vector<std::string> names = StaleTemporaries();
    if (names.empty())
        return removed;
    const DiaryReplacement nobodyElse(kDataFile);
    if (nobodyElse.InUse())
        return removed;
    for (const std::string& name : names) {
        std::error_code error;
        // A link is removed itself, never what it points at.
        const bool folder = fs::is_directory(fs::symlink_status(name, error));
        if (folder ? fs::remove_all(name, error) > 0 : fs::remove(name, error))
            removed.push_back(name);
    }
    return removed;
}

bool IsStemRandomAndSuffix(const std::string& name, const std::string& stem,
                           const std::string& suffix)
{
    if (name.size() != stem.size() + 16 + suffix.size() ||
        name.compare(0, stem.size(), stem) != 0 ||
        name.compare(name.size() - suffix.size(), suffix.size(), suffix) != 0)
        return false;
    return std::all_of(name.begin() + static_cast<long>(stem.size()),
                       name.begin() + static_cast<long>(stem.size() + 16),
                       [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

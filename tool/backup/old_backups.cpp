#include "tool/backup/old_backups.h"

#include <algorithm>
#include <set>
#include <system_error>
#include <utility>
#include <vector>

#include "store/system_seams.h"
#include "tool/backup/backup_layout.h"
#include "tool/backup/hashed_files.h"
#include "tool/files/plain_file.h"

namespace fs = std::filesystem;

namespace {

bool IsEncrypted(const fs::path& backup)
{
    return backup.filename().string().find(kEncryptedSuffix) != std::string::npos;
}

// Empty when the folder holds only what a backup writes: its manifest and
// files that the manifest lists, each a plain file (a removal cut short leaves
// the manifest and some of them). Otherwise why it is not ours alone.
std::string WhyNotOnlyOurs(const fs::path& folder, std::vector<fs::path>& files)
{
    std::error_code error;
    std::set<std::string> inside;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder, error)) {
        const std::string name = entry.path().filename().string();
        const fs::file_status status = entry.symlink_status(error);
        if (error)
            break;
        if (!fs::is_regular_file(status))
            return name + " in it is not a file a backup writes";
        inside.insert(name);
        files.push_back(entry.path());
    }
    if (error)
        return "cannot list it (" + error.message() + ")";
    if (inside.empty())
        return {};
    if (inside.count(kManifestFile) == 0)
        return std::string("no ") + kManifestFile + " in it";
    std::string text;
    if (std::string failure = ReadSmallPlainFile(folder / kManifestFile, 65536, text);
        !failure.empty())
        return failure;
    Manifest manifest;
    std::string why;
    if (!ParseManifest(text, manifest, why))
        return std::string(kManifestFile) + " in it is not one a backup writes (" + why + ")";
    std::set<std::string> listed = {kManifestFile};
    for (const ManifestFile& file : manifest.files)
        listed.insert(file.name);
    for (const std::string& name : inside) {
        if (listed.count(name) == 0)
            return "it holds " + name + ", which a backup does not write";
    }
    // The manifest goes last: a removal cut short is still recognised as ours.
    std::stable_partition(files.begin(), files.end(), [](const fs::path& file) {
        return file.filename().string() != kManifestFile;
    });
    return {};
}

// Empty when it is the kind of thing this tool makes under that name: a
// real folder, or for an encrypted backup a plain file; otherwise what it is.
std::string WhyNotABackup(const fs::path& old)
{
    std::error_code error;
    const fs::file_status status = fs::symlink_status(old, error);
    if (error)
        return error.message();
    if (fs::is_symlink(status))
        return "it is a link";
    if (IsEncrypted(old))
        return fs::is_regular_file(status) ? "" : "it is not a file";
    return fs::is_directory(status) ? "" : "it is not a folder";
}

// Empty when removed; otherwise why it is kept.
std::string RemoveBackup(const fs::path& old)
{
    std::error_code error;
    if (std::string why = WhyNotABackup(old); !why.empty())
        return why;
    const bool encrypted = IsEncrypted(old);
    std::vector<fs::path> files;
    if (!encrypted) {
        // The whole folder is looked at before anything in it goes.
        if (std::string why = WhyNotOnlyOurs(old, files); !why.empty())
            return why;
    }
    for (const fs::path& file : files) {
        if (!fs::remove(file, error) || error)
            return PathFailure(file, "remove it", error.value());
    }
    // A folder: fails when anything appeared in it meanwhile, which then stays.
    if (!fs::remove(old, error) || error)
        return "cannot remove it (" + (error ? error.message() : std::string("gone")) + ")";
    return {};
}

// "Tarnwell-YYYY-MM-DD-HHMMSS" or the same with ".tar.age", then "." and 16
// hex digits and ".tmp": what a backup is written under until it is whole.
bool IsBackupTemporary(const std::string& name, std::string& backupName)
{
    const std::string suffix = kTemporarySuffix;
    const std::size_t random = 1 + 16 + suffix.size();
    if (name.size() <= random || name.compare(name.size() - suffix.size(), suffix.size(), suffix))
        return false;
    const std::size_t dot = name.size() - random;
    if (name[dot] != '.' ||
        !std::all_of(name.begin() + static_cast<long>(dot + 1),
                     name.begin() + static_cast<long>(dot + 17),
                     [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); }))
        return false;
    backupName = name.substr(0, dot);
    return IsBackupName(backupName);
}

// A temporary a cut-off backup left: a plain file, or a real folder holding
// only plain files with a backup's names. Empty when removed.
std::string RemoveTemporary(const fs::path& left)
{
    std::error_code error;
    const fs::file_status status = fs::symlink_status(left, error);
    if (fs::is_regular_file(status))
        return fs::remove(left, error) ? "" : "cannot remove it";
    if (!fs::is_directory(status))
        return "it is not a file or a folder";
    std::vector<fs::path> files;
    for (const fs::directory_entry& entry : fs::directory_iterator(left, error)) {
        const std::string name = entry.path().filename().string();
        if (!fs::is_regular_file(entry.symlink_status(error)) ||
            (!IsBackupDiaryFile(name) && name != kManifestFile))
            return "it holds " + name + ", which a backup does not write";
        files.push_back(entry.path());
    }
    if (error)
        return "cannot list it";
    for (const fs::path& file : files) {
        if (!fs::remove(file, error))
            return "cannot remove it";
    }
    return fs::remove(left, error) ? "" : "cannot remove it";
}

// The temporaries of backups older than the oldest one kept: a backup that
// is still being written is never that old.
std::vector<std::string> RemoveOldTemporaries(const fs::path& destination,
                                              const std::string& oldestKept)
{
    std::vector<std::string> said;
    std::error_code error;
    std::vector<fs::path> old;
    for (const fs::directory_entry& entry : fs::directory_iterator(destination, error)) {
        std::string backupName;
        if (IsBackupTemporary(entry.path().filename().string(), backupName) &&
            backupName.compare(0, 26, oldestKept, 0, 26) < 0)
            old.push_back(entry.path());
    }
    std::sort(old.begin(), old.end());
    for (const fs::path& left : old) {
        if (std::string why = RemoveTemporary(left); !why.empty())
            said.push_back("Kept " + left.string() + ", left by a backup that was cut off: " + why);
        else
            said.push_back("Removed " + left.string() + ", left by a backup that was cut off");
    }
    return said;
}

}  // namespace

std::vector<std::string> RemoveOldBackups(const fs::path& destination, int keep)
{
    std::vector<fs::path> backups;
    std::error_code error;
    for (const fs::directory_entry& entry : fs::directory_iterator(destination, error)) {
        if (IsBackupName(entry.path().filename().string()))
            backups.push_back(entry.path());
    }
    if (error)
        return {PathFailure(destination, "list it", error.value())};
    std::sort(backups.begin(), backups.end(), [](const fs::path& a, const fs::path& b) {
        return a.filename().string() > b.filename().string();
    });
    std::vector<std::string> said;
    // The newest `keep` real backups stay; a link among them is no backup and counts for none.
    std::size_t i = 0;
    std::string oldestKept;
    for (int kept = 0; i < backups.size() && kept < keep; ++i) {
        if (WhyNotABackup(backups[i]).empty()) {
            ++kept;
            oldestKept = backups[i].filename().string();
        }
    }
    for (; i < backups.size(); ++i) {
        const fs::path& old = backups[i];
        if (std::string why = RemoveBackup(old); !why.empty())
            said.push_back("Kept the older backup " + old.string() + ": " + why);
        else
            said.push_back("Removed the older backup " + old.string());
    }
    if (!oldestKept.empty()) {
        for (std::string& line : RemoveOldTemporaries(destination, oldestKept))
            said.push_back(std::move(line));
    }
    return said;
}

#include "tool/backup/old_backups.h"

#include <algorithm>
#include <set>
#include <system_error>
#include <vector>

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

}  // namespace

std::string RemoveOldBackups(const fs::path& destination, int keep)
{
    std::vector<fs::path> backups;
    std::error_code error;
    for (const fs::directory_entry& entry : fs::directory_iterator(destination, error)) {
        if (IsBackupName(entry.path().filename().string()))
            backups.push_back(entry.path());
    }
    if (error)
        return PathFailure(destination, "list it", error.value());
    std::sort(backups.begin(), backups.end(), [](const fs::path& a, const fs::path& b) {
        return a.filename().string() > b.filename().string();
    });
    std::string said;
    // The newest `keep` real backups stay; a link among them is no backup and counts for none.
    std::size_t i = 0;
    for (int kept = 0; i < backups.size() && kept < keep; ++i) {
        if (WhyNotABackup(backups[i]).empty())
            ++kept;
    }
    for (; i < backups.size(); ++i) {
        const fs::path& old = backups[i];
        if (std::string why = RemoveBackup(old); !why.empty())
            said += "\nKept the older backup " + old.string() + ": " + why;
        else
            said += "\nRemoved the older backup " + old.string();
    }
    return said;
}

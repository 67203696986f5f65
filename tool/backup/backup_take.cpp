#include "tool/backup/backup_take.h"

#include <algorithm>
#include <cerrno>
#include <system_error>
#include <vector>

#include "store/file_handle.h"
#include "store/stream_buffer.h"
#include "store/system_seams.h"
#include "tool/age/age_format.h"
#include "tool/backup/backup_snapshot.h"
#include "tool/backup/check_in_folder.h"
#include "tool/backup/hashed_files.h"
#include "tool/text/number_text.h"
#include "tool/files/place_new_name.h"
#include "tool/secrets/system_random.h"
#include "tool/archive/ustar_archive.h"

namespace fs = std::filesystem;

namespace {

// Removes a folder or file of ours unless told it is kept.
class Scratch {
public:
    explicit Scratch(fs::path where) : path(std::move(where)) {}
    ~Scratch()
    {
        if (!kept && !path.empty()) {
            std::error_code ignored;
            fs::remove_all(path, ignored);
        }
    }
    Scratch(const Scratch&) = delete;
    Scratch& operator=(const Scratch&) = delete;
    void Keep() { kept = true; }
    const fs::path& Path() const { return path; }

private:
    fs::path path;
    bool kept = false;
};

BackupOutcome Failed(ExitStatus status, std::string message)
{
    BackupOutcome outcome;
    outcome.status = status;
    outcome.message = std::move(message);
    return outcome;
}

std::string RandomHex()
{
    unsigned char bytes[8] = {};
    SystemRandomBytes(bytes, sizeof bytes);
    return HexText(bytes, sizeof bytes);
}

std::string ProblemsAdvice(const CheckReport& report)
{
    return "the diary has " +
           CountOf(static_cast<std::int64_t>(report.problems.size()), "problem", "problems") +
           " (" + report.problems.front() +
           "): run \"check\" to see them and \"repair\" to mend the index, or back it up as it "
           "is with --anyway";
}

// Takes the snapshot into `folder`, checks it and adds the manifest.
BackupOutcome SnapshotChecked(const fs::path& folder, const BackupRequest& request,
                              bool flushToDisk, Manifest& manifest)
{
    std::error_code error;
    if (!fs::create_directory(folder, error))
        return Failed(ExitStatus::CannotRun,
                      PathFailure(folder, "create it", error ? error.value() : EEXIST));
    if (std::string failure = TakeSnapshot(folder, request.asItIs, flushToDisk, manifest.files);
        !failure.empty())
        return Failed(ExitStatus::CannotRun, failure);
    const CheckReport report = CheckDiaryIn(folder);
    if (!report.error.empty())
        return Failed(ExitStatus::CannotRun, "the copy cannot be checked: " + report.error);
    if (!report.problems.empty() && !request.asItIs)
        return Failed(ExitStatus::Problems, ProblemsAdvice(report));
    manifest.entries = report.entries;
    manifest.problems = static_cast<std::int64_t>(report.problems.size());
    HashedFileWriter writer(folder / kManifestFile);
    const std::string text = ManifestText(manifest);
    writer.Write(text.data(), text.size());
    ManifestFile written;
    if (std::string failure = writer.Close(flushToDisk, written); !failure.empty())
        return Failed(ExitStatus::CannotRun, failure);
    if (flushToDisk && !FlushFolder(folder))
        return Failed(ExitStatus::CannotRun, PathFailure(folder, "flush it to the disk", errno));
    BackupOutcome outcome;
    outcome.status = ExitStatus::Sound;
    return outcome;
}

// The folder as a ustar archive, its files in the manifest's order and the manifest last.
bool ArchiveFolder(const fs::path& folder, const Manifest& manifest, std::time_t now,
                   AgeWriter& age)
{
    UstarWriter tar([&](const void* bytes, std::size_t size) { return age.Write(bytes, size); },
                    now);
    const std::string name = folder.filename().string();
    std::vector<std::string> files;
    for (const ManifestFile& file : manifest.files)
        files.push_back(file.name);
    files.push_back(kManifestFile);
    if (!tar.AddFolder(name))
        return false;
    AlignedBlock block(std::size_t{1} << 20);
    for (const std::string& file : files) {
        FileHandle in = OpenFile((folder / file).string(), "rb");
        std::error_code error;
        const std::uintmax_t size = fs::file_size(folder / file, error);
        if (!in || error || block.size() == 0 || !tar.StartFile(name + "/" + file, size))
            return false;
        std::setvbuf(in.get(), nullptr, _IONBF, 0);
        for (std::uintmax_t left = size; left > 0;) {
            const std::size_t wanted =
                static_cast<std::size_t>(std::min<std::uintmax_t>(left, block.size()));
            if (std::fread(block.data(), 1, wanted, in.get()) != wanted ||
                !tar.AddBytes(block.data(), wanted))
                return false;
            left -= wanted;
        }
    }
    return tar.Finish();
}

BackupOutcome EncryptedBackup(const fs::path& final, const std::string& name,
                              const BackupRequest& request, SecretText& passphrase)
{
    if (std::string failure = StartCryptoLibrary(); !failure.empty())
        return Failed(ExitStatus::CannotRun, failure);
    const fs::path temporary = final.string() + "." + RandomHex() + kTemporarySuffix;
    // Before the file: it must be closed before it can go (on Windows).
    Scratch unfinished(temporary);
    FileHandle out = OpenFile(temporary.string(), "wb");
    if (!out) {
        passphrase.Clear();
        return Failed(ExitStatus::CannotRun, PathFailure(temporary, "create it", errno));
    }
    AgeRandomParts parts{};
    if (!DrawAgeRandomParts(parts)) {
        passphrase.Clear();
        return Failed(ExitStatus::CannotRun, "the system gives no random bytes");
    }
    AgeWriter age(out.get());
    const std::string started =
        age.Start(passphrase.Data(), passphrase.Size(), request.workFactor, parts);
    passphrase.Clear();
    WipeBytes(&parts, sizeof parts);
    if (!started.empty())
        return Failed(ExitStatus::CannotRun, temporary.string() + ": " + started);

    // The plain copy is checked beside the diary it is taken from, in a folder
    // of ours only the user can read: never in DEST, never in a shared
    // temporary folder.
    std::error_code error;
    Scratch work(".tarnwell-backup-" + RandomHex() + kTemporarySuffix);
    if (!fs::create_directory(work.Path(), error)) {
        const int why = error.value();
        return Failed(ExitStatus::CannotRun,
                      PathFailure(fs::absolute(work.Path(), error), "create it", why));
    }
    fs::permissions(work.Path(), fs::perms::owner_all, fs::perm_options::replace, error);
    Manifest manifest;
    const fs::path copy = work.Path() / name;
    BackupOutcome outcome = SnapshotChecked(copy, request, false, manifest);
    if (outcome.status != ExitStatus::Sound)
        return outcome;
    outcome.status = ExitStatus::CannotRun;
    if (!ArchiveFolder(copy, manifest, request.now, age) || !age.Finish() ||
        !FlushToDisk(out.get()) || std::ferror(out.get()))
        return Failed(ExitStatus::CannotRun, PathFailure(temporary, "write it", errno));
    if (!CloseFile(out))
        return Failed(ExitStatus::CannotRun, PathFailure(temporary, "write it", errno));
    if (std::string failure = PlaceUnderNewName(temporary, final); !failure.empty())
        return Failed(ExitStatus::CannotRun, failure);
    unfinished.Keep();
    outcome.status = ExitStatus::Sound;
    outcome.made = final.string();
    outcome.message = CountOf(manifest.entries, "entry", "entries");
    if (manifest.problems > 0)
        outcome.message += ", copied as it is with " +
                           CountOf(manifest.problems, "problem", "problems") + " (see check)";
    return outcome;
}

BackupOutcome PlainBackup(const fs::path& final, const BackupRequest& request)
{
    Manifest manifest;
    // A name of its own: another backup in the same second must not share it.
    Scratch unfinished(final.string() + "." + RandomHex() + kTemporarySuffix);
    BackupOutcome outcome = SnapshotChecked(unfinished.Path(), request, true, manifest);
    if (outcome.status != ExitStatus::Sound)
        return outcome;
    if (std::string failure = PlaceUnderNewName(unfinished.Path(), final); !failure.empty())
        return Failed(ExitStatus::CannotRun, failure);
    unfinished.Keep();
    outcome.made = final.string();
    outcome.message = CountOf(manifest.entries, "entry", "entries");
    if (manifest.problems > 0)
        outcome.message += ", copied as it is with " +
                           CountOf(manifest.problems, "problem", "problems") + " (see check)";
    return outcome;
}

// Removes the oldest backups beyond the newest `keep`: only what this command names so.
std::string RemoveOldBackups(const fs::path& destination, int keep)
{
    std::vector<fs::path> backups;
    std::error_code error;
    for (const fs::directory_entry& entry : fs::directory_iterator(destination, error)) {
        const std::string name = entry.path().filename().string();
        const bool encrypted = name.find(kEncryptedSuffix) != std::string::npos;
        if (IsBackupName(name) &&
            (encrypted ? entry.is_regular_file(error) : entry.is_directory(error)))
            backups.push_back(entry.path());
    }
    if (error)
        return PathFailure(destination, "list it", error.value());
    std::sort(backups.begin(), backups.end(), [](const fs::path& a, const fs::path& b) {
        return a.filename().string() > b.filename().string();
    });
    std::string said;
    for (std::size_t i = static_cast<std::size_t>(keep); i < backups.size(); ++i) {
        const fs::path& old = backups[i];
        if (fs::is_directory(old, error)) {
            fs::remove(old / kManifestFile, error);
            for (const std::string& file : BackupDiaryFiles())
                fs::remove(old / file, error);
        }
        // A folder that holds anything else is not only ours: it stays.
        if (!fs::remove(old, error) || error)
            said += "\nKept the older backup " + old.string() + ": cannot remove it (" +
                    (error ? error.message() : std::string("it holds other files")) + ")";
        else
            said += "\nRemoved the older backup " + old.string();
    }
    return said;
}

}  // namespace

BackupOutcome TakeBackup(const BackupRequest& request, SecretText& passphrase)
{
    const fs::path destination = request.destination;
    std::error_code error;
    if (!fs::exists(destination, error)) {
        passphrase.Clear();
        return Failed(ExitStatus::CannotRun,
                      destination.string() + ": no such folder to back up into");
    }
    if (!fs::is_directory(destination, error)) {
        passphrase.Clear();
        return Failed(ExitStatus::CannotRun, destination.string() + ": not a folder");
    }
    const std::string name = BackupName(request.now);
    const fs::path final = destination / (request.encrypt ? name + kEncryptedSuffix : name);
    if (fs::exists(final, error) || fs::is_symlink(final, error)) {
        passphrase.Clear();
        return Failed(ExitStatus::CannotRun,
                      final.string() + ": already exists (one backup a second)");
    }
    BackupOutcome outcome = request.encrypt ? EncryptedBackup(final, name, request, passphrase)
                                            : PlainBackup(final, request);
    if (outcome.status == ExitStatus::Sound && request.keep > 0)
        outcome.message += RemoveOldBackups(destination, request.keep);
    return outcome;
}

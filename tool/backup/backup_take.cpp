#include "tool/backup/backup_take.h"

#include <algorithm>
#include <cerrno>
#include <system_error>
#include <vector>

#include "sealed/sealed_format.h"
#include "store/diary_format.h"
#include "store/file_handle.h"
#include "store/stream_buffer.h"
#include "store/system_seams.h"
#include "tool/age/age_format.h"
#include "tool/age/crypto_primitives.h"
#include "tool/backup/backup_snapshot.h"
#include "tool/backup/check_in_folder.h"
#include "tool/inspect/diary_check.h"
#include "tool/backup/hashed_files.h"
#include "tool/backup/old_backups.h"
#include "tool/inspect/diary_files.h"
#include "tool/text/number_text.h"
#include "tool/files/interrupt_cleanup.h"
#include "tool/files/place_new_name.h"
#include "tool/secrets/system_random.h"
#include "tool/archive/ustar_archive.h"

namespace fs = std::filesystem;

namespace {

// Removes a folder or file of ours unless told it is kept (also when the run is interrupted).
class Scratch {
public:
    Scratch(fs::path where, bool folder) : path(std::move(where)), interrupted(path, folder) {}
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
    RemovedOnInterrupt interrupted;
    bool kept = false;
};

constexpr const char* kStopped = "cancelled: nothing was backed up";

bool Stopped(const BackupRequest& request) { return request.stop && request.stop->load(); }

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
    if (Stopped(request))
        return Failed(ExitStatus::Interrupted, kStopped);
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

// One file of the archive from bytes in memory, its size and SHA-256 noted.
bool ArchiveBytes(UstarWriter& tar, const std::string& name, const std::string& file,
                  const void* bytes, std::size_t size, std::vector<ManifestFile>& files)
{
    Sha256 hash;
    hash.Add(bytes, size);
    const Digest digest = hash.Finish();
    files.push_back({file, size, HexText(digest.data(), digest.size())});
    return tar.StartFile(name + "/" + file, size) && (size == 0 || tar.AddBytes(bytes, size));
}

// The snapshot as a ustar archive of the backup's folder, read straight from
// the diary's files up to the snapshot's sizes, hashed as it goes, and the
// manifest last: no plain copy of it is ever written anywhere.
std::string ArchiveSnapshot(Snapshot& snapshot, const std::string& name, const CheckReport& report,
                            const BackupRequest& request, AgeWriter& age, Manifest& manifest)
{
    const std::time_t now = request.now;
    UstarWriter tar([&](const void* bytes, std::size_t size) { return age.Write(bytes, size); },
                    now);
    const std::string cannotWrite = "cannot write it";
    if (!tar.AddFolder(name))
        return cannotWrite;
    if (!snapshot.indexMissing && !ArchiveBytes(tar, name, kIndexFile, snapshot.index.data(),
                                                snapshot.index.size(), manifest.files))
        return cannotWrite;
    AlignedBlock block(std::size_t{1} << 20);
    if (block.size() == 0)
        return "not enough memory";
    const auto dataSize = static_cast<std::uint64_t>(snapshot.dataSize);
    if (!tar.StartFile(name + "/" + kDataFile, dataSize))
        return cannotWrite;
    Sha256 hash;
    for (std::uint64_t left = dataSize; left > 0;) {
        if (Stopped(request))
            return kStopped;
        const std::size_t wanted =
            static_cast<std::size_t>(std::min<std::uint64_t>(left, block.size()));
        if (std::fread(block.data(), 1, wanted, snapshot.data.get()) != wanted)
            return std::string(kDataFile) + ": cannot read it (" + std::to_string(dataSize - left) +
                   " bytes done)";
        hash.Add(block.data(), wanted);
        if (!tar.AddBytes(block.data(), wanted))
            return cannotWrite;
        left -= wanted;
    }
    const Digest digest = hash.Finish();
    manifest.files.push_back({kDataFile, dataSize, HexText(digest.data(), digest.size())});
    if (!snapshot.settingsMissing &&
        !ArchiveBytes(tar, name, kSettingsFileName, snapshot.settings.data(),
                      snapshot.settings.size(), manifest.files))
        return cannotWrite;
    if (snapshot.sealed && !ArchiveBytes(tar, name, kKeyFileName, snapshot.keyFile.data(),
                                         snapshot.keyFile.size(), manifest.files))
        return cannotWrite;
    manifest.entries = report.entries;
    manifest.problems = static_cast<std::int64_t>(report.problems.size());
    const std::string text = ManifestText(manifest);
    std::vector<ManifestFile> ignored;
    if (!ArchiveBytes(tar, name, kManifestFile, text.data(), text.size(), ignored) || !tar.Finish())
        return cannotWrite;
    return {};
}

BackupOutcome EncryptedBackup(const fs::path& final, const std::string& name,
                              const BackupRequest& request, SecretText& passphrase)
{
    if (std::string failure = StartCryptoLibrary(); !failure.empty()) {
        passphrase.Clear();
        return Failed(ExitStatus::CannotRun, failure);
    }
    // The snapshot is checked where it lies, in the diary's own files up to
    // its sizes, before anything is written.
    Snapshot snapshot;
    if (std::string failure = PlanSnapshot(request.asItIs, snapshot); !failure.empty()) {
        passphrase.Clear();
        return Failed(ExitStatus::CannotRun, failure);
    }
    const CheckReport report = CheckDiary(snapshot.Prefix());
    if (!report.error.empty()) {
        passphrase.Clear();
        return Failed(ExitStatus::CannotRun, "the diary cannot be checked: " + report.error);
    }
    if (!report.problems.empty() && !request.asItIs) {
        passphrase.Clear();
        return Failed(ExitStatus::Problems, ProblemsAdvice(report));
    }

    const fs::path temporary = final.string() + "." + RandomHex() + kTemporarySuffix;
    // Before the file: it must be closed before it can go (on Windows).
    Scratch unfinished(temporary, false);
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

    Manifest manifest;
    errno = 0;
    if (std::string failure = ArchiveSnapshot(snapshot, name, report, request, age, manifest);
        !failure.empty()) {
        if (failure == kStopped)
            return Failed(ExitStatus::Interrupted, kStopped);
        return Failed(ExitStatus::CannotRun, failure == "cannot write it"
                                                 ? PathFailure(temporary, "write it", errno)
                                                 : failure);
    }
    if (!age.Finish() || !FlushToDisk(out.get()) || std::ferror(out.get()))
        return Failed(ExitStatus::CannotRun, PathFailure(temporary, "write it", errno));
    if (!CloseFile(out))
        return Failed(ExitStatus::CannotRun, PathFailure(temporary, "write it", errno));
    if (std::string failure = PlaceUnderNewName(temporary, final); !failure.empty())
        return Failed(ExitStatus::CannotRun, failure);
    unfinished.Keep();
    BackupOutcome outcome;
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
    Scratch unfinished(final.string() + "." + RandomHex() + kTemporarySuffix, true);
    BackupOutcome outcome = SnapshotChecked(unfinished.Path(), request, true, manifest);
    if (outcome.status != ExitStatus::Sound)
        return outcome;
    if (Stopped(request))
        return Failed(ExitStatus::Interrupted, kStopped);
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

}  // namespace

std::string BackupCannotStart(const BackupRequest& request)
{
    const fs::path destination = request.destination;
    std::error_code error;
    if (!fs::exists(destination, error))
        return destination.string() + ": no such folder to back up into";
    if (!fs::is_directory(destination, error))
        return destination.string() + ": not a folder";
    const std::string name = BackupName(request.now);
    const fs::path final = destination / (request.encrypt ? name + kEncryptedSuffix : name);
    if (fs::exists(final, error) || fs::is_symlink(final, error))
        return final.string() + ": already exists (one backup a second)";
    if (!fs::exists(kDataFile, error))
        return NoDiaryHere();
    return {};
}

BackupOutcome TakeBackup(const BackupRequest& request, SecretText& passphrase)
{
    if (const std::string failure = BackupCannotStart(request); !failure.empty()) {
        passphrase.Clear();
        return Failed(ExitStatus::CannotRun, failure);
    }
    const fs::path destination = request.destination;
    const std::string name = BackupName(request.now);
    const fs::path final = destination / (request.encrypt ? name + kEncryptedSuffix : name);
    if (Stopped(request)) {
        passphrase.Clear();
        return Failed(ExitStatus::Interrupted, kStopped);
    }
    BackupOutcome outcome = request.encrypt ? EncryptedBackup(final, name, request, passphrase)
                                            : PlainBackup(final, request);
    if (outcome.status == ExitStatus::Sound && request.keep > 0)
        outcome.removals = RemoveOldBackups(destination, request.keep);
    return outcome;
}

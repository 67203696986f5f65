#include "tool/backup/backup_open.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <filesystem>
#include <map>
#include <set>
#include <system_error>

#include "sealed/sealed_format.h"
#include "store/file_handle.h"
#include "store/system_seams.h"
#include "tool/age/chunk_stream.h"
#include "tool/backup/encrypted_archive.h"
#include "tool/backup/backup_layout.h"
#include "tool/backup/check_in_folder.h"
#include "tool/backup/hashed_files.h"
#include "tool/text/number_text.h"
#include "store/stream_position.h"
#include "tool/files/interrupt_cleanup.h"
#include "tool/files/plain_file.h"
#include "tool/files/place_new_name.h"
#include "tool/secrets/system_random.h"
#include "tool/inspect/diary_files.h"
#include "tool/inspect/sealed_check.h"
#include "tool/inspect/sealed_files.h"
#include "tool/inspect/streamed_data.h"

namespace fs = std::filesystem;

namespace {

OpenedBackup Outcome(ExitStatus status, std::string line)
{
    OpenedBackup outcome;
    outcome.status = status;
    outcome.lines.push_back(std::move(line));
    return outcome;
}

using StopFlag = const std::atomic<bool>*;

bool Stopped(StopFlag stop) { return stop && stop->load(); }

OpenedBackup StoppedOutcome()
{
    return Outcome(ExitStatus::Interrupted, "cancelled before the backup was checked to its end");
}

// A folder of ours in `parent`, removed with everything in it when done.
class WorkFolder {
public:
    WorkFolder(const fs::path& parent, const std::string& stem)
    {
        unsigned char bytes[8] = {};
        SystemRandomBytes(bytes, sizeof bytes);
        path = parent / (stem + HexText(bytes, sizeof bytes) + kTemporarySuffix);
        made = fs::create_directory(path, error);
        if (!made && !error)
            error = std::make_error_code(std::errc::file_exists);
        if (made)
            fs::permissions(path, fs::perms::owner_all, fs::perm_options::replace, error);
    }
    ~WorkFolder() { Remove(); }
    void Remove()
    {
        std::error_code ignored;
        if (made)
            fs::remove_all(path, ignored);
        made = false;
    }
    WorkFolder(const WorkFolder&) = delete;
    WorkFolder& operator=(const WorkFolder&) = delete;

    fs::path path;
    bool made = false;
    std::error_code error;
};

// The backup's manifest; another status than Sound when there is none to read.
OpenedBackup ReadManifest(const fs::path& folder, Manifest& manifest)
{
    std::error_code error;
    if (!fs::exists(fs::symlink_status(folder / kManifestFile, error)))
        return Outcome(ExitStatus::CannotRun,
                       folder.string() + ": not a backup (no " + kManifestFile + " in it)");
    std::string text;
    // A manifest is a few lines: anything far larger is not one.
    if (std::string failure = ReadSmallPlainFile(folder / kManifestFile, 65536, text);
        !failure.empty())
        return Outcome(ExitStatus::Problems, failure);
    std::string why;
    if (!ParseManifest(text, manifest, why))
        return Outcome(ExitStatus::Problems,
                       std::string(kManifestFile) + ": damaged (" + why + ")");
    OpenedBackup outcome;
    outcome.status = ExitStatus::Sound;
    return outcome;
}

// Each file against its line in the manifest: `found` is what is there of
// it, nullptr when it is missing.
void CompareWithManifest(const ManifestFile& expected, const ManifestFile* found,
                         std::vector<std::string>& lines)
{
    if (!found) {
        lines.push_back(expected.name + ": missing");
    } else if (found->size != expected.size) {
        lines.push_back(expected.name + ": " +
                        CountOf(static_cast<std::int64_t>(found->size), "byte", "bytes") + ", " +
                        kManifestFile + " says " +
                        WithThousands(static_cast<std::int64_t>(expected.size)));
    } else if (found->sha256 != expected.sha256) {
        lines.push_back(expected.name + ": its SHA-256 differs from the one in " + kManifestFile +
                        " (changed since the backup)");
    }
}

// The diary files there that the manifest does not list, and whether it lists the data file.
void CompareFileList(const Manifest& manifest, const std::set<std::string>& present,
                     std::vector<std::string>& lines)
{
    std::set<std::string> listed;
    for (const ManifestFile& expected : manifest.files)
        listed.insert(expected.name);
    if (listed.count(kDataFile) == 0)
        lines.push_back(std::string(kManifestFile) + " lists no " + kDataFile);
    for (const std::string& file : BackupDiaryFiles()) {
        if (listed.count(file) == 0 && present.count(file) > 0)
            lines.push_back(file + ": not in " + kManifestFile);
    }
}

// What check found in the backup's diary against what the manifest says it found.
OpenedBackup CheckedAgainstManifest(const Manifest& manifest, const CheckReport& report)
{
    if (!report.error.empty())
        return Outcome(ExitStatus::CannotRun, report.error);
    const bool keyListed =
        std::any_of(manifest.files.begin(), manifest.files.end(),
                    [](const ManifestFile& file) { return file.name == kKeyFileName; });
    if (report.sealed && !keyListed)
        return Outcome(ExitStatus::Problems,
                       std::string("incomplete: a backup of a sealed diary without its ") +
                           kKeyFileName + ", without which no entry can be opened");
    OpenedBackup outcome;
    outcome.status = ExitStatus::Sound;
    // Sound, or exactly as damaged as check found the copy when it was taken with --anyway.
    if (static_cast<std::int64_t>(report.problems.size()) != manifest.problems ||
        report.entries != manifest.entries) {
        outcome.status = ExitStatus::Problems;
        for (const std::string& problem : report.problems)
            outcome.lines.push_back("check: " + problem);
        outcome.lines.push_back("check: " + report.Summary() + "; " + kManifestFile + " says " +
                                CountOf(manifest.entries, "entry", "entries") + ", " +
                                CountOf(manifest.problems, "problem", "problems"));
        return outcome;
    }
    outcome.entries = manifest.entries;
    std::string line = "whole: " + CountOf(manifest.entries, "entry", "entries");
    if (manifest.problems > 0)
        line += ", copied as it is with " + CountOf(manifest.problems, "problem", "problems") +
                " that check reports";
    if (report.sealed)
        line += report.authenticated ? " of a sealed diary, every one opened with its key"
                                     : " of a sealed diary (their texts were not authenticated: "
                                       "that needs the diary's passphrase)";
    outcome.lines.push_back(line);
    return outcome;
}

// The manifest, then every file against it, then check on the diary.
OpenedBackup CheckFolder(const fs::path& folder, StopFlag stop)
{
    Manifest manifest;
    if (OpenedBackup read = ReadManifest(folder, manifest); read.status != ExitStatus::Sound)
        return read;

    OpenedBackup outcome;
    outcome.status = ExitStatus::Sound;
    std::set<std::string> present;
    for (const ManifestFile& expected : manifest.files) {
        if (Stopped(stop))
            return StoppedOutcome();
        ManifestFile found;
        std::error_code error;
        if (!fs::exists(fs::symlink_status(folder / expected.name, error))) {
            CompareWithManifest(expected, nullptr, outcome.lines);
        } else if (std::string failure = HashFile(folder / expected.name, found);
                   !failure.empty()) {
            outcome.lines.push_back(failure);
        } else {
            CompareWithManifest(expected, &found, outcome.lines);
        }
    }
    for (const std::string& file : BackupDiaryFiles()) {
        std::error_code error;
        if (fs::exists(folder / file, error))
            present.insert(file);
    }
    CompareFileList(manifest, present, outcome.lines);
    if (!outcome.lines.empty()) {
        outcome.status = ExitStatus::Problems;
        return outcome;
    }
    if (Stopped(stop))
        return StoppedOutcome();
    const CheckReport report = CheckDiaryIn(folder, stop);
    if (Stopped(stop))
        return StoppedOutcome();
    return CheckedAgainstManifest(manifest, report);
}

// Writes the encrypted backup's files into `into` as they are decrypted: the
// new diary's own staging folder, the only place its plain bytes go.
OpenedBackup UnpackFrom(EncryptedArchive& archive, const fs::path& into, StopFlag stop)
{
    std::vector<unsigned char> block(kAgeChunkSize);
    std::string name;
    std::uint64_t size = 0;
    std::string failure;
    while (failure.empty() && !Stopped(stop) && archive.NextFile(name, size)) {
        HashedFileWriter writer(into / name);
        failure = writer.OpenFailure();
        for (std::size_t got; !Stopped(stop) && failure.empty() &&
                              (got = archive.Read(block.data(), block.size())) > 0;) {
            if (!writer.Write(block.data(), got)) {
                ManifestFile ignored;
                failure = writer.Close(false, ignored);
            }
        }
        ManifestFile written;
        if (failure.empty())
            failure = writer.Close(true, written);
    }
    WipeBytes(block.data(), block.size());
    if (Stopped(stop))
        return StoppedOutcome();
    if (!failure.empty())
        return Outcome(ExitStatus::CannotRun, failure);
    if (archive.failure != ExitStatus::Sound)
        return Outcome(archive.failure, archive.failureText);
    OpenedBackup outcome;
    outcome.status = ExitStatus::Sound;
    return outcome;
}

OpenedBackup Unpack(const fs::path& file, SecretText& passphrase, const fs::path& into,
                    StopFlag stop)
{
    EncryptedArchive archive(file);
    if (!archive.Open(passphrase))
        return Outcome(archive.failure, archive.failureText);
    return UnpackFrom(archive, into, stop);
}

// The data file as the archive hands it out, forwards only; its first bytes
// are looked at before it is read, to tell a sealed diary. A Cancel ends it
// as a failed read.
class ArchivedData : public DataSource {
public:
    ArchivedData(EncryptedArchive& from, StopFlag stopFlag) : archive(from), stop(stopFlag) {}
    bool SeekTo(std::int64_t) override { return false; }  // its readers only read
    std::size_t Read(void* bytes, std::size_t size) override
    {
        if (Stopped(stop))
            return 0;
        auto* into = static_cast<char*>(bytes);
        std::size_t got = 0;
        for (; got < size && position < static_cast<std::int64_t>(first.size()); ++got)
            into[got] = first[static_cast<std::size_t>(position++)];
        if (got < size) {
            const std::size_t read = archive.Read(into + got, size - got);
            got += read;
            position += static_cast<std::int64_t>(read);
        }
        return got;
    }
    bool Failed() const override { return archive.failure != ExitStatus::Sound || Stopped(stop); }
    // Whether it starts as a sealed diary's data file does; read before anything else.
    bool StartsSealed()
    {
        first.resize(sizeof kSealedDataMagic);
        first.resize(archive.Read(&first[0], first.size()));
        return first.size() == sizeof kSealedDataMagic &&
               first.compare(0, first.size(), kSealedDataMagic, sizeof kSealedDataMagic) == 0;
    }

private:
    EncryptedArchive& archive;
    StopFlag stop;
    std::string first;
    std::int64_t position = 0;
};

// The most of an index verify holds to check a backup as a stream: some 19
// million entries (a diary of about 10 GB).
constexpr std::uint64_t kLargestHeldIndex = std::uint64_t{512} << 20;
// A manifest is a few lines: anything far larger is not one.
constexpr std::uint64_t kLargestManifest = 65536;

// What a pass over an encrypted backup's archive found.
struct StreamedBackup {
    std::map<std::string, ManifestFile> found;  // every file, its size and SHA-256
    std::string manifestText;
    std::string index;
    bool indexSeen = false;
    std::int64_t settingsSize = -1;
    bool keySeen = false;
    std::string keyFile;  // its first bytes: no more than a whole one, and one more
    LoadedDiary diary;
    LoadedSealedDiary sealed;  // instead, when the data file is a sealed diary's
    bool diaryLoaded = false;
    bool sealedData = false;
    OpenedBackup refused;  // Sound unless a file is refused
};

// The current file read whole into `text`.
bool ReadWhole(EncryptedArchive& archive, std::uint64_t size, std::string& text)
{
    text.resize(size);
    return size == 0 || archive.Read(&text[0], text.size()) == text.size();
}

// One pass: every file hashed; the manifest and the index held; the data
// file checked as it passes when the index came before it (otherwise, or
// with `dataOnly` on a second pass, only the data file is looked at).
void ReadArchive(EncryptedArchive& archive, StreamedBackup& backup, bool dataOnly, StopFlag stop)
{
    backup.refused.status = ExitStatus::Sound;
    std::string name;
    std::uint64_t size = 0;
    while (!Stopped(stop) && archive.NextFile(name, size)) {
        if (name == kDataFile && (dataOnly || backup.indexSeen)) {
            ArchivedData data(archive, stop);
            // A key file beside it (seen before, or on the pass before) makes it a sealed diary's.
            backup.sealedData = data.StartsSealed() || backup.found.count(kKeyFileName) > 0;
            if (backup.sealedData)
                backup.sealed = LoadStreamedSealedDiary(backup.index, !backup.indexSeen, data,
                                                        static_cast<std::int64_t>(size));
            else
                backup.diary = LoadStreamedDiary(backup.index, !backup.indexSeen, data,
                                                 static_cast<std::int64_t>(size));
            backup.diaryLoaded = true;
        } else if (dataOnly) {
            continue;
        } else if (name == kManifestFile && size > kLargestManifest) {
            backup.refused = Outcome(ExitStatus::Problems,
                                     std::string(kManifestFile) + ": damaged (" +
                                         CountOf(static_cast<std::int64_t>(size), "byte", "bytes") +
                                         ", far more than a manifest holds)");
            return;
        } else if (name == kManifestFile) {
            ReadWhole(archive, size, backup.manifestText);
        } else if (name == kIndexFile && size > kLargestHeldIndex) {
            backup.refused = Outcome(
                ExitStatus::CannotRun,
                std::string(kIndexFile) + ": " +
                    CountOf(static_cast<std::int64_t>(size), "byte", "bytes") +
                    ", more than verify holds to check an encrypted backup; restore it and run "
                    "check on the restored diary");
            return;
        } else if (name == kIndexFile) {
            backup.indexSeen = ReadWhole(archive, size, backup.index);
        } else if (name == kSettingsFileName) {
            backup.settingsSize = static_cast<std::int64_t>(size);
        } else if (name == kKeyFileName) {
            backup.keySeen = ReadWhole(archive, std::min<std::uint64_t>(size, kKeyFileBytes + 1),
                                       backup.keyFile);
        }
        // The rest of the file passes unread into its hash.
        if (!archive.SkipRest())
            return;
        backup.found[name] = archive.Hashed();
    }
}

// A sealed diary's entries are opened on one more pass over the archive, the
// key file (packed after the data file) known by then.
std::string ReadSealedDataAgain(EncryptedArchive& archive, const StreamedBackup& backup,
                                const FrameOpener& open, StopFlag stop)
{
    std::string name;
    std::uint64_t size = 0;
    if (archive.Restart()) {
        while (archive.NextFile(name, size) && name != kDataFile)
            archive.SkipRest();
    }
    bool read = false;
    if (archive.failure == ExitStatus::Sound && name == kDataFile) {
        ArchivedData data(archive, stop);
        read = OpenFramesOf(backup.sealed, data, open) && archive.SkipRest();
    }
    if (Stopped(stop))
        return "cancelled";
    if (archive.failure != ExitStatus::Sound)
        return archive.failureText;
    if (!read || archive.Hashed().sha256 != backup.found.at(kDataFile).sha256)
        return std::string(kDataFile) + ": changed while verify read it twice";
    return {};
}

// Checks an encrypted backup as a stream: the archive is decrypted a chunk at a
// time, every file hashed and the diary checked as they pass, and nothing is
// written anywhere (the folder verify runs in may be one the user cannot write).
OpenedBackup VerifyEncrypted(const fs::path& file, SecretText& passphrase, StopFlag stop)
{
    EncryptedArchive archive(file);
    if (!archive.Open(passphrase))
        return Outcome(archive.failure, archive.failureText);
    StreamedBackup backup;
    ReadArchive(archive, backup, false, stop);
    if (Stopped(stop))
        return StoppedOutcome();
    if (archive.failure != ExitStatus::Sound)
        return Outcome(archive.failure, archive.failureText);
    if (backup.refused.status != ExitStatus::Sound)
        return backup.refused;
    if (backup.found.count(kManifestFile) == 0)
        return Outcome(ExitStatus::CannotRun,
                       file.string() + ": not a backup (no " + kManifestFile + " in it)");
    Manifest manifest;
    std::string why;
    if (!ParseManifest(backup.manifestText, manifest, why))
        return Outcome(ExitStatus::Problems,
                       std::string(kManifestFile) + ": damaged (" + why + ")");
    OpenedBackup outcome;
    outcome.status = ExitStatus::Problems;
    std::set<std::string> present;
    for (const auto& found : backup.found)
        present.insert(found.first);
    for (const ManifestFile& expected : manifest.files) {
        const auto found = backup.found.find(expected.name);
        CompareWithManifest(expected, found == backup.found.end() ? nullptr : &found->second,
                            outcome.lines);
    }
    CompareFileList(manifest, present, outcome.lines);
    if (!outcome.lines.empty())
        return outcome;
    // The data file came before the index (another tar packed it so), or before
    // the key file that makes it a sealed diary's: read again, both known.
    if (!backup.diaryLoaded || (backup.found.count(kKeyFileName) > 0 && !backup.sealedData)) {
        const ManifestFile first = backup.found[kDataFile];
        backup.diaryLoaded = false;
        if (archive.Restart())
            ReadArchive(archive, backup, true, stop);
        if (Stopped(stop))
            return StoppedOutcome();
        if (archive.failure != ExitStatus::Sound)
            return Outcome(archive.failure, archive.failureText);
        if (!backup.diaryLoaded || backup.found[kDataFile].sha256 != first.sha256)
            return Outcome(ExitStatus::Problems,
                           std::string(kDataFile) + ": changed while verify read it twice");
    }
    if (backup.sealedData) {
        TakeKeyFile(backup.sealed, backup.keySeen ? &backup.keyFile : nullptr);
        const CheckReport report = CheckStreamedSealedDiary(
            backup.sealed, backup.settingsSize,
            [&](const FrameOpener& open) {
                return ReadSealedDataAgain(archive, backup, open, stop);
            },
            stop);
        if (Stopped(stop))
            return StoppedOutcome();
        return CheckedAgainstManifest(manifest, report);
    }
    const CheckReport report = CheckLoadedDiary(backup.diary, backup.settingsSize, stop);
    if (Stopped(stop))
        return StoppedOutcome();
    return CheckedAgainstManifest(manifest, report);
}

// A backup that did not finish keeps the temporary name it was written under.
bool IsUnfinished(const std::string& backup)
{
    const std::string name = fs::path(backup).filename().string();
    const std::string suffix = kTemporarySuffix;
    return name.size() > suffix.size() &&
           name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0;
}

OpenedBackup Unfinished(const std::string& backup)
{
    return Outcome(ExitStatus::Problems,
                   backup +
                       ": an incomplete backup (the temporary name of one that was cut off "
                       "before it was finished): take a new one");
}

// Copies a folder backup's files into `into`, each a plain file.
OpenedBackup CopyFolderBackup(const fs::path& backup, const fs::path& into, StopFlag stop)
{
    Manifest manifest;
    if (OpenedBackup read = ReadManifest(backup, manifest); read.status != ExitStatus::Sound)
        return read;
    manifest.files.push_back({kManifestFile, 0, ""});
    // The copies are what gets checked: they are what the diary will be.
    for (const ManifestFile& file : manifest.files) {
        if (Stopped(stop))
            return StoppedOutcome();
        const fs::path from = backup / file.name;
        std::error_code error;
        if (!fs::exists(fs::symlink_status(from, error)))
            return Outcome(ExitStatus::Problems, file.name + ": missing");
        std::string refusal;
        errno = 0;
        FileHandle in(OpenPlainFile(from.string().c_str(), refusal));
        if (!refusal.empty())
            return Outcome(ExitStatus::Problems, NotPlainFailure(from, refusal));
        if (!in)
            return Outcome(ExitStatus::CannotRun, PathFailure(from, "open it", errno));
        const std::int64_t size = StreamSize(in.get());
        ManifestFile copied;
        if (size < 0 || !SeekStreamTo(in.get(), 0))
            return Outcome(ExitStatus::CannotRun, PathFailure(from, "read it", errno));
        if (std::string failure = CopyHashed(in.get(), size, into / file.name, true, copied);
            !failure.empty())
            return Outcome(ExitStatus::CannotRun, failure);
    }
    OpenedBackup outcome;
    outcome.status = ExitStatus::Sound;
    return outcome;
}

// The folder a restore makes, and what it finds there before.
struct RestoreTarget {
    fs::path path;
    bool existed = false;             // an empty folder, replaced by the new one in one step
    std::vector<fs::path> madeAbove;  // folders made above it, removed again on failure
};

// Removes the folders a failed restore made above its target.
void ForgetTarget(RestoreTarget& target)
{
    std::error_code ignored;
    for (auto above = target.madeAbove.rbegin(); above != target.madeAbove.rend(); ++above)
        fs::remove(*above, ignored);
    target.madeAbove.clear();
}

OpenedBackup TakeTarget(const std::string& folder, RestoreTarget& target)
{
    std::error_code error;
    target.path = fs::absolute(folder, error).lexically_normal();
    if (!target.path.has_filename())
        target.path = target.path.parent_path();
    const fs::file_status status = fs::status(target.path, error);
    if (fs::exists(status)) {
        if (!fs::is_directory(status))
            return Outcome(ExitStatus::CannotRun, folder + ": not a folder");
        for (const std::string& file : BackupDiaryFiles()) {
            if (fs::exists(fs::symlink_status(target.path / file, error)))
                return Outcome(ExitStatus::CannotRun,
                               folder + " already holds a diary (" + file +
                                   "): restore never replaces one; choose an empty folder");
        }
        if (!fs::is_empty(target.path, error) || error)
            return Outcome(ExitStatus::CannotRun,
                           folder +
                               " holds other files: restore puts the diary into a new or an "
                               "empty folder, all its files in one step");
        target.existed = true;
        return Outcome(ExitStatus::Sound, "");
    }
    // The folders above it that are missing, made now and flushed into their parents.
    for (fs::path above = target.path.parent_path();
         !above.empty() && !fs::exists(fs::status(above, error)); above = above.parent_path()) {
        target.madeAbove.insert(target.madeAbove.begin(), above);
        if (above == above.parent_path())
            break;
    }
    for (const fs::path& above : target.madeAbove) {
        if (!fs::create_directory(above, error) || !FlushFolder(above.parent_path())) {
            const int why = error ? error.value() : errno;
            ForgetTarget(target);
            return Outcome(ExitStatus::CannotRun, PathFailure(above, "create it", why));
        }
    }
    return Outcome(ExitStatus::Sound, "");
}

// The whole new diary is made and checked in a staging folder beside the
// target, flushed, and only then takes the target's name in one step: after
// a cut at any moment the target is as it was, or holds every file.
OpenedBackup RestoreInStaging(const std::string& backup, const std::string& folder,
                              SecretText& passphrase, StopFlag stop)
{
    std::error_code error;
    if (IsUnfinished(backup)) {
        passphrase.Clear();
        return Unfinished(backup);
    }
    const bool encrypted = fs::is_regular_file(backup, error);
    if (!encrypted && !fs::is_directory(backup, error)) {
        passphrase.Clear();
        return Outcome(ExitStatus::CannotRun, backup + ": no such backup");
    }
    RestoreTarget target;
    if (OpenedBackup taken = TakeTarget(folder, target); taken.status != ExitStatus::Sound) {
        passphrase.Clear();
        return taken;
    }
    const fs::path parent = target.path.parent_path();
    WorkFolder staging(parent, target.path.filename().string() + ".");
    if (!staging.made) {
        passphrase.Clear();
        ForgetTarget(target);
        return Outcome(ExitStatus::CannotRun,
                       PathFailure(staging.path, "create it", staging.error.value()));
    }
    RemovedOnInterrupt stagingOnInterrupt(staging.path, true);
    OpenedBackup outcome = encrypted
                               ? Unpack(backup, passphrase, staging.path, stop)
                               : (passphrase.Clear(), CopyFolderBackup(backup, staging.path, stop));
    if (outcome.status == ExitStatus::Sound)
        outcome = CheckFolder(staging.path, stop);
    // The last moment a Cancel is heeded: from here the new diary is put in place.
    if (outcome.status == ExitStatus::Sound && Stopped(stop))
        outcome = StoppedOutcome();
    if (outcome.status != ExitStatus::Sound) {
        staging.Remove();  // first: it is inside the folders made above the target
        ForgetTarget(target);
        return outcome;
    }
    std::string failure;
    if (!fs::remove(staging.path / kManifestFile, error) || !FlushFolder(staging.path))
        failure = PathFailure(staging.path, "flush it to the disk", error ? error.value() : errno);
    if (failure.empty())
        failure = target.existed ? PlaceOverEmptyFolder(staging.path, target.path)
                                 : PlaceUnderNewName(staging.path, target.path);
    if (!failure.empty()) {
        staging.Remove();
        ForgetTarget(target);
        return Outcome(ExitStatus::CannotRun, failure);
    }
    staging.made = false;  // it is the new diary now
    return outcome;
}

}  // namespace

bool IsEncryptedBackup(const std::string& backup)
{
    std::error_code error;
    return !IsUnfinished(backup) && fs::is_regular_file(backup, error);
}

OpenedBackup VerifyBackup(const std::string& backup, SecretText& passphrase, StopFlag stop)
{
    std::error_code error;
    if (IsUnfinished(backup)) {
        passphrase.Clear();
        return Unfinished(backup);
    }
    if (fs::is_directory(backup, error)) {
        passphrase.Clear();
        return CheckFolder(backup, stop);
    }
    if (!fs::is_regular_file(backup, error)) {
        passphrase.Clear();
        return Outcome(ExitStatus::CannotRun, backup + ": no such backup");
    }
    return VerifyEncrypted(backup, passphrase, stop);
}

OpenedBackup RestoreBackup(const std::string& backup, const std::string& folder,
                           SecretText& passphrase, StopFlag stop)
{
    OpenedBackup outcome = RestoreInStaging(backup, folder, passphrase, stop);
    if (outcome.status != ExitStatus::Sound)
        return outcome;
    const std::string whole = outcome.lines.back();
    outcome.lines.clear();
    outcome.lines.push_back("Restored " + CountOf(outcome.entries, "entry", "entries") + " into " +
                            folder + " (the backup is " + whole + ")");
    return outcome;
}

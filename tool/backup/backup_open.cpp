#include "tool/backup/backup_open.h"

#include <cerrno>
#include <filesystem>
#include <memory>
#include <set>
#include <system_error>

#include "sealed/sealed_format.h"
#include "store/file_handle.h"
#include "store/system_seams.h"
#include "tool/age/age_armor.h"
#include "tool/age/age_format.h"
#include "tool/backup/backup_layout.h"
#include "tool/backup/check_in_folder.h"
#include "tool/backup/hashed_files.h"
#include "tool/text/number_text.h"
#include "store/stream_position.h"
#include "tool/files/interrupt_cleanup.h"
#include "tool/files/plain_file.h"
#include "tool/files/place_new_name.h"
#include "tool/secrets/system_random.h"
#include "tool/archive/ustar_archive.h"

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

// The manifest, then every file against it, then check on the diary.
OpenedBackup CheckFolder(const fs::path& folder, StopFlag stop)
{
    Manifest manifest;
    if (OpenedBackup read = ReadManifest(folder, manifest); read.status != ExitStatus::Sound)
        return read;

    OpenedBackup outcome;
    outcome.status = ExitStatus::Sound;
    std::set<std::string> listed;
    for (const ManifestFile& expected : manifest.files) {
        if (Stopped(stop))
            return StoppedOutcome();
        listed.insert(expected.name);
        ManifestFile found;
        std::error_code error;
        if (!fs::exists(fs::symlink_status(folder / expected.name, error))) {
            outcome.lines.push_back(expected.name + ": missing");
        } else if (std::string failure = HashFile(folder / expected.name, found);
                   !failure.empty()) {
            outcome.lines.push_back(failure);
        } else if (found.size != expected.size) {
            outcome.lines.push_back(
                expected.name + ": " +
                CountOf(static_cast<std::int64_t>(found.size), "byte", "bytes") + ", " +
                kManifestFile + " says " + WithThousands(static_cast<std::int64_t>(expected.size)));
        } else if (found.sha256 != expected.sha256) {
            outcome.lines.push_back(expected.name + ": its SHA-256 differs from the one in " +
                                    kManifestFile + " (changed since the backup)");
        }
    }
    if (listed.count(kDataFile) == 0)
        outcome.lines.push_back(std::string(kManifestFile) + " lists no " + kDataFile);
    for (const std::string& file : BackupDiaryFiles()) {
        std::error_code error;
        if (listed.count(file) == 0 && fs::exists(folder / file, error))
            outcome.lines.push_back(file + ": not in " + kManifestFile);
    }
    if (!outcome.lines.empty()) {
        outcome.status = ExitStatus::Problems;
        return outcome;
    }

    if (Stopped(stop))
        return StoppedOutcome();
    const CheckReport report = CheckDiaryIn(folder);
    if (Stopped(stop))
        return StoppedOutcome();
    if (!report.error.empty())
        return Outcome(ExitStatus::CannotRun, report.error);
    if (report.sealed && listed.count(kKeyFileName) == 0)
        return Outcome(ExitStatus::Problems,
                       std::string("incomplete: a backup of a sealed diary without its ") +
                           kKeyFileName + ", without which no entry can be opened");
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

constexpr const char* kFolderOfLooseFiles = "backup";

bool IsSafeFolderName(const std::string& name)
{
    return !name.empty() && name != "." && name != ".." && name.size() < 100 &&
           name.find_first_of("/\\:") == std::string::npos;
}

// Unpacks the archive inside an encrypted backup: one folder and in it only
// the files a backup holds, each once, written straight into `into` (the
// folder's name is only looked at). Nothing can land outside `into`.
class BackupUnpacker : public UstarVisitor {
public:
    BackupUnpacker(const fs::path& target, bool flush) : into(target), flushToDisk(flush) {}

    std::string Folder(const std::string& name) override { return TakeTop(name); }

    std::string StartFile(const std::string& name, std::uint64_t) override
    {
        // A backup folder packed from inside ("tar -C Tarnwell-... -cf x.tar .") has no folder.
        const std::size_t slash = name.find('/');
        const std::string file = slash == std::string::npos ? name : name.substr(slash + 1);
        const std::string folder =
            slash == std::string::npos ? std::string(kFolderOfLooseFiles) : name.substr(0, slash);
        if ((!IsBackupDiaryFile(file) && file != kManifestFile) || !seen.insert(file).second)
            return Unexpected("the file " + name);
        if (std::string failure = TakeTop(folder); !failure.empty())
            return failure;
        writer = std::make_unique<HashedFileWriter>(into / file);
        if (!writer->OpenFailure().empty())
            return WriteFailed(writer->OpenFailure());
        return {};
    }

    std::string FileBytes(const unsigned char* bytes, std::size_t size) override
    {
        if (!writer->Write(bytes, size)) {
            ManifestFile ignored;
            return WriteFailed(writer->Close(false, ignored));
        }
        return {};
    }

    std::string EndFile() override
    {
        ManifestFile ignored;
        std::string failure = writer->Close(flushToDisk, ignored);
        writer.reset();
        return failure.empty() ? failure : WriteFailed(failure);
    }

    bool cannotWrite = false;
    bool notABackup = false;

private:
    std::string TakeTop(const std::string& name)
    {
        if (!top.empty())
            return name == top ? "" : Unexpected("a second folder " + name);
        if (!IsSafeFolderName(name))
            return Unexpected("the folder " + name);
        top = name;
        return {};
    }
    std::string Unexpected(const std::string& what)
    {
        notABackup = true;
        return "not a Tarnwell backup: the archive inside holds " + what;
    }
    std::string WriteFailed(std::string failure)
    {
        cannotWrite = true;
        return failure;
    }

    fs::path into;
    bool flushToDisk;
    std::string top;
    std::set<std::string> seen;
    std::unique_ptr<HashedFileWriter> writer;
};

// Decrypts the file and unpacks the backup's files into `into`.
OpenedBackup Unpack(const fs::path& file, SecretText& passphrase, const fs::path& into,
                    bool flushToDisk, StopFlag stop)
{
    if (std::string failure = StartCryptoLibrary(); !failure.empty()) {
        passphrase.Clear();
        return Outcome(ExitStatus::CannotRun, failure);
    }
    FileHandle in = OpenFile(file.string(), "rb");
    if (!in) {
        passphrase.Clear();
        return Outcome(ExitStatus::CannotRun, PathFailure(file, "open it", errno));
    }
    // An armored file (age -a) is decoded first, beside the unpacked files: it is still sealed.
    if (IsArmoredAge(in.get())) {
        const fs::path decoded = into / "dearmored.age";
        FileHandle binary = OpenFile(decoded.string(), "w+b");
        if (!binary) {
            passphrase.Clear();
            return Outcome(ExitStatus::CannotRun, PathFailure(decoded, "create it", errno));
        }
        if (AgeProblem problem = DearmorAge(in.get(), binary.get())) {
            passphrase.Clear();
            return Outcome(
                problem.fault == AgeFault::Damaged ? ExitStatus::Problems : ExitStatus::CannotRun,
                file.string() + ": " + problem.message);
        }
        std::rewind(binary.get());
        in = std::move(binary);
    }
    AgeReader age(in.get());
    AgeProblem problem = age.Open(passphrase.Data(), passphrase.Size());
    passphrase.Clear();
    BackupUnpacker unpacker(into, flushToDisk);
    UstarReader tar(unpacker);
    std::vector<unsigned char> chunk;
    for (bool last = false; !problem && !last;) {
        if (Stopped(stop))
            return StoppedOutcome();
        problem = age.NextChunk(chunk, last);
        if (problem)
            break;
        // Every byte here passed its chunk's authentication: an archive that cannot
        // be read was written so (by another tar), not damaged since.
        if (std::string failure = tar.Feed(chunk.data(), chunk.size()); !failure.empty()) {
            const bool unreadable = !unpacker.cannotWrite && !unpacker.notABackup;
            return Outcome(ExitStatus::CannotRun,
                           unreadable ? "unreadable: the archive inside: " + failure : failure);
        }
    }
    if (problem)
        return Outcome(
            problem.fault == AgeFault::Damaged ? ExitStatus::Problems : ExitStatus::CannotRun,
            file.string() + ": " + problem.message);
    if (std::string failure = tar.Finish(); !failure.empty())
        return Outcome(ExitStatus::CannotRun, "unreadable: the archive inside: " + failure);
    OpenedBackup outcome;
    outcome.status = ExitStatus::Sound;
    return outcome;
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
                               ? Unpack(backup, passphrase, staging.path, true, stop)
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
    // The plain files exist only in the folder the tool works in (the diary's,
    // already plain), in a folder of ours only the user can read, and only
    // while checked: never in a shared temporary folder.
    WorkFolder work(fs::current_path(error), ".tarnwell-verify-");
    if (!work.made) {
        passphrase.Clear();
        return Outcome(ExitStatus::CannotRun,
                       PathFailure(work.path, "create it", work.error.value()));
    }
    RemovedOnInterrupt workOnInterrupt(work.path, true);
    OpenedBackup outcome = Unpack(backup, passphrase, work.path, false, stop);
    return outcome.status == ExitStatus::Sound ? CheckFolder(work.path, stop) : outcome;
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

#include "tool/merge/merge_placing.h"

#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <optional>
#include <system_error>

#include "sealed/sealed_entry.h"
#include "store/diary_lock.h"
#include "store/system_seams.h"
#include "tool/backup/backup_layout.h"
#include "tool/backup/check_in_folder.h"
#include "tool/backup/hashed_files.h"
#include "tool/files/place_new_name.h"
#include "tool/inspect/diary_files.h"
#include "tool/secrets/system_random.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kStagingStart = "Tarnwell-merge.";
constexpr const char* kPlanFile = "MERGE.txt";
constexpr std::size_t kWriteBlock = 1 << 20;

std::string Failure(const fs::path& path, const std::string& what, int error)
{
    return path.string() + ": cannot " + what + " (" + std::strerror(error) + ")";
}

// Writes `bytes` kept in `pending` out once a block has gathered.
class BlockWriter {
public:
    explicit BlockWriter(std::FILE* out) : file(out) { pending.reserve(kWriteBlock); }
    void Add(const char* bytes, std::size_t size)
    {
        pending.append(bytes, size);
        if (pending.size() >= kWriteBlock)
            Flush();
    }
    bool Flush()
    {
        if (!pending.empty() &&
            std::fwrite(pending.data(), 1, pending.size(), file) != pending.size())
            failed = true;
        pending.clear();
        return !failed;
    }
    bool failed = false;

private:
    std::FILE* file;
    std::string pending;
};

std::string WriteMergedFiles(const std::vector<DiaryCopy>& copies, const MergePlan& plan,
                             const fs::path& folder)
{
    const fs::path dataPath = folder / kDataFile;
    const fs::path indexPath = folder / kIndexFile;
    FileHandle data(OpenDiskFile(dataPath.string().c_str(), "wb"));
    if (!data)
        return Failure(dataPath, "create it", errno);
    FileHandle index(OpenDiskFile(indexPath.string().c_str(), "wb"));
    if (!index)
        return Failure(indexPath, "create it", errno);
    BlockWriter dataOut(data.get());
    BlockWriter indexOut(index.get());
    std::int64_t offset = 0;
    for (const EntryRef ref : plan.order) {
        const DiaryCopy& copy = copies[ref.copy];
        const FoundEntry& entry = copy.entries[ref.entry];
        const std::int64_t length = kHeaderLength + entry.textLength;
        if (offset > INT32_MAX)
            return dataPath.string() + ": the merged diary would be larger than 2 GiB";
        IndexRecord record{};
        record.date = entry.date;
        record.headerLength = kHeaderLength;
        record.textLength = entry.textLength;
        record.offset = static_cast<std::int32_t>(offset);
        dataOut.Add(copy.EntryBytes(entry), static_cast<std::size_t>(length));
        indexOut.Add(reinterpret_cast<const char*>(&record), sizeof record);
        offset += length;
    }
    if (!dataOut.Flush() || !FlushToDisk(data.get()))
        return Failure(dataPath, "write it", errno);
    if (!indexOut.Flush() || !FlushToDisk(index.get()))
        return Failure(indexPath, "write it", errno);
    return {};
}

// The merged entries sealed as docs/sealed.md lays them out: each frame at
// its own offset for its own index record, with a fresh nonce.
std::string WriteSealedMergedFiles(const std::vector<DiaryCopy>& copies, const MergePlan& plan,
                                   const DiaryKey& key, const fs::path& folder)
{
    const fs::path dataPath = folder / kDataFile;
    const fs::path indexPath = folder / kIndexFile;
    FileHandle data(OpenDiskFile(dataPath.string().c_str(), "wb"));
    if (!data)
        return Failure(dataPath, "create it", errno);
    FileHandle index(OpenDiskFile(indexPath.string().c_str(), "wb"));
    if (!index)
        return Failure(indexPath, "create it", errno);
    EntrySealer sealer(key);
    if (!sealer.Ready())
        return dataPath.string() + ": cannot seal the entries (the cipher did not start)";
    BlockWriter dataOut(data.get());
    BlockWriter indexOut(index.get());
    unsigned char head[kSealedDataHeaderBytes];
    MakeSealedDataHeader(key, head);
    dataOut.Add(reinterpret_cast<const char*>(head), sizeof head);
    std::int64_t offset = sizeof head;
    std::vector<unsigned char> frame;
    std::uint32_t ordinal = 0;
    for (const EntryRef ref : plan.order) {
        const DiaryCopy& copy = copies[ref.copy];
        const FoundEntry& entry = copy.entries[ref.entry];
        const std::size_t length = static_cast<std::size_t>(kHeaderLength + entry.textLength);
        frame.resize(SealedFrameLength(length));
        if (offset + static_cast<std::int64_t>(frame.size()) > INT32_MAX)
            return dataPath.string() + ": the merged diary would be larger than 2 GiB";
        if (!sealer.Seal(ordinal, static_cast<std::uint64_t>(offset), copy.EntryBytes(entry),
                         length, frame.data()))
            return dataPath.string() + ": cannot seal an entry";
        unsigned char record[kSealedIndexRecordBytes];
        MakeSealedIndexRecord(ordinal, static_cast<std::uint32_t>(frame.size()),
                              static_cast<std::int32_t>(offset), record);
        dataOut.Add(reinterpret_cast<const char*>(frame.data()), frame.size());
        indexOut.Add(reinterpret_cast<const char*>(record), sizeof record);
        offset += static_cast<std::int64_t>(frame.size());
        ++ordinal;
    }
    if (!dataOut.Flush() || !FlushToDisk(data.get()))
        return Failure(dataPath, "write it", errno);
    if (!indexOut.Flush() || !FlushToDisk(index.get()))
        return Failure(indexPath, "write it", errno);
    return {};
}

std::string CopyWhole(const fs::path& from, const fs::path& to)
{
    std::ifstream in(from, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (!in && !in.eof())
        return Failure(from, "read it", errno);
    FileHandle out(OpenDiskFile(to.string().c_str(), "wb"));
    if (!out)
        return Failure(to, "create it", errno);
    if ((!bytes.empty() && std::fwrite(bytes.data(), 1, bytes.size(), out.get()) != bytes.size()) ||
        !FlushToDisk(out.get()))
        return Failure(to, "write it", errno);
    return {};
}

// MERGE.txt: the backup folder on the first line, then one conflict copy a line.
std::string WritePlan(const MergeStaging& staging, const fs::path& folder)
{
    std::string text = staging.backupFolder + "\n";
    for (const fs::path& name : staging.copiesToMove)
        text += name.u8string() + "\n";
    const fs::path path = folder / kPlanFile;
    FileHandle out(OpenDiskFile(path.string().c_str(), "wb"));
    if (!out || std::fwrite(text.data(), 1, text.size(), out.get()) != text.size() ||
        !FlushToDisk(out.get()))
        return Failure(path, "write it", errno);
    return {};
}

std::vector<std::string> ReadPlan(const fs::path& path)
{
    std::vector<std::string> lines;
    std::ifstream in(path, std::ios::binary);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

bool IsPlainFolder(const fs::path& path)
{
    std::error_code error;
    const fs::file_status status = fs::symlink_status(path, error);
    return !error && fs::is_directory(status);
}

bool Exists(const fs::path& path)
{
    std::error_code error;
    return fs::exists(fs::symlink_status(path, error));
}

std::string RandomHex()
{
    unsigned char bytes[8];
    SystemRandomBytes(bytes, sizeof bytes);
    std::string hex;
    for (unsigned char byte : bytes) {
        char two[3];
        std::snprintf(two, sizeof two, "%02x", byte);
        hex += two;
    }
    return hex;
}

constexpr const char* kBackupPart = "backup";  // in the staging folder: the backup's start

// The old file moved into the backup folder (unless a kill came after that),
// then the merged one into its name.
std::string PlaceOne(const fs::path& staged, const char* name, const fs::path& backup)
{
    if (Exists(name) && !Exists(backup / name)) {
        if (std::string failure = PlaceUnderNewName(name, backup / name); !failure.empty())
            return failure;
    }
    if (!ReplaceDiskFile(staged.string().c_str(), name))
        return Failure(name, "put the merged one in its place", errno);
    return {};
}

// The manifest of the old files, written last: verify and restore then know
// the folder as a backup, its files and their check as `backup` writes them.
std::string WriteManifest(const fs::path& backup, const ManifestFile* oldDataHash)
{
    if (Exists(backup / kManifestFile) || !Exists(backup / kDataFile))
        return {};
    const CheckReport report = CheckDiaryIn(backup);
    if (!report.error.empty())
        return "the old files in " + backup.string() + " cannot be checked: " + report.error;
    Manifest manifest;
    manifest.entries = report.entries;
    manifest.problems = static_cast<std::int64_t>(report.problems.size());
    for (const std::string& name : BackupDiaryFiles()) {
        if (!Exists(backup / name))
            continue;
        if (oldDataHash && name == kDataFile) {
            manifest.files.push_back(*oldDataHash);
            continue;
        }
        ManifestFile file;
        if (std::string failure = HashFile(backup / name, file); !failure.empty())
            return failure;
        manifest.files.push_back(file);
    }
    const std::string text = ManifestText(manifest);
    const fs::path path = backup / kManifestFile;
    const fs::path temporary = path.string() + kTemporarySuffix;
    FileHandle out(OpenDiskFile(temporary.string().c_str(), "wb"));
    if (!out || std::fwrite(text.data(), 1, text.size(), out.get()) != text.size() ||
        !FlushToDisk(out.get()))
        return Failure(temporary, "write it", errno);
    out.reset();
    if (!ReplaceDiskFile(temporary.string().c_str(), path.string().c_str()))
        return Failure(path, "write it", errno);
    return {};
}

}  // namespace

std::string StageMerge(const std::vector<DiaryCopy>& copies, const MergePlan& plan,
                       const MergeStaging& staging)
{
    const fs::path folder = std::string(kStagingStart) + RandomHex() + kTemporarySuffix;
    std::error_code error;
    if (!fs::create_directory(folder, error))
        return Failure(folder, "create it", error.value());
    fs::permissions(folder, fs::perms::owner_all, fs::perm_options::replace, error);
    std::string failure = staging.key ? WriteSealedMergedFiles(copies, plan, *staging.key, folder)
                                      : WriteMergedFiles(copies, plan, folder);
    if (failure.empty() && !staging.settingsToKeep.empty())
        failure = CopyWhole(staging.settingsToKeep, folder / kSettingsFileName);
    if (failure.empty() && !fs::create_directory(folder / kBackupPart, error))
        failure = Failure(folder / kBackupPart, "create it", error.value());
    if (failure.empty() && staging.keepOldSettings)
        failure = CopyWhole(kSettingsFileName, folder / kBackupPart / kSettingsFileName);
    // The old sealed files open with the key file only: it stays, and the backup gets a copy.
    if (failure.empty() && staging.key)
        failure = CopyWhole(kKeyFileName, folder / kBackupPart / kKeyFileName);
    if (failure.empty())
        failure = WritePlan(staging, folder);
    if (failure.empty() && !FlushFolder(folder))
        failure = Failure(folder, "flush it to the disk", errno);
    if (failure.empty())
        failure = PlaceUnderNewName(folder, kMergeReady);
    if (!failure.empty())
        fs::remove_all(folder, error);
    return failure;
}

bool MergeIsStopped() { return IsPlainFolder(kMergeReady); }

std::string FinishStoppedMerge(std::optional<DiaryReplacement>& oldData,
                               std::vector<std::string>& lines, const ManifestFile* oldDataHash)
{
    const fs::path ready = kMergeReady;
    const std::vector<std::string> plan = ReadPlan(ready / kPlanFile);
    if (plan.empty()) {
        // The plan goes last, just before the folder: a kill between left only the folder.
        std::error_code error;
        if (fs::is_empty(ready, error) && fs::remove(ready, error))
            return {};
        return (ready / kPlanFile).string() + ": missing or empty: the merge cannot be finished";
    }
    // The new data file locked before it takes the old one's place: a program
    // starting meanwhile waits instead of reading it beside the old index.
    std::optional<DiaryReplacement> newData;
    if (Exists(ready / kDataFile) && newData.emplace((ready / kDataFile).string().c_str()).InUse())
        return kDiaryInUse;
    oldData.reset();
    const fs::path backup = plan[0];
    if (Exists(ready / kBackupPart)) {
        if (std::string failure = PlaceUnderNewName(ready / kBackupPart, backup); !failure.empty())
            return failure;
    }
    for (const char* name : {kDataFile, kIndexFile, kSettingsFileName}) {
        const fs::path staged = ready / name;
        if (!Exists(staged))
            continue;  // in place before a kill, or no new one of it
        if (std::string failure = PlaceOne(staged, name, backup); !failure.empty())
            return failure;
    }
    for (std::size_t i = 1; i < plan.size(); ++i) {
        const fs::path copy = fs::u8path(plan[i]);
        if (!Exists(copy))
            continue;  // moved before a kill
        if (std::string failure = PlaceUnderNewName(copy, backup / copy); !failure.empty())
            return failure;
    }
    newData.reset();
    if (std::string failure = WriteManifest(backup, oldDataHash); !failure.empty())
        return failure;
    std::error_code error;
    fs::remove(ready / kPlanFile, error);
    if (!fs::remove(ready, error))
        return Failure(ready, "remove it", error.value());
    if (!FlushFolder("."))
        return Failure(".", "flush it to the disk", errno);
    lines.push_back("The merged diary is in place; the old files are in " + backup.string() +
                    " (a backup that verify and restore open)");
    return {};
}

void RemoveUndecidedMerges()
{
    std::error_code error;
    for (fs::directory_iterator entry(".", error), end; !error && entry != end;
         entry.increment(error)) {
        const std::string name = entry->path().filename().string();
        if (name.rfind(kStagingStart, 0) == 0 && name.size() > std::strlen(kTemporarySuffix) &&
            name.compare(name.size() - std::strlen(kTemporarySuffix), std::string::npos,
                         kTemporarySuffix) == 0 &&
            IsPlainFolder(entry->path())) {
            std::error_code ignored;
            fs::remove_all(entry->path(), ignored);
        }
    }
}

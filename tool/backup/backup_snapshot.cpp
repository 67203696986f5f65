#include "tool/backup/backup_snapshot.h"

#include <cerrno>
#include <cstring>
#include <system_error>

#include "sealed/sealed_entry.h"
#include "store/diary_lock.h"
#include "store/sealed_diary.h"
#include "store/stream_position.h"
#include "store/system_seams.h"
#include "store/unindexed_tail.h"
#include "tool/inspect/diary_scan.h"
#include "tool/backup/hashed_files.h"
#include "tool/files/plain_file.h"

namespace {

bool RecordFits(const IndexRecord& record, std::int64_t dataSize)
{
    return record.offset >= 0 && record.headerLength == kHeaderLength && record.textLength >= 0 &&
           record.textLength <= kMaxReadText &&
           std::int64_t{record.offset} + kHeaderLength + record.textLength <= dataSize;
}

// Bytes past the last indexed entry are a save in progress, or what a save
// cut off left, when they are what one save writes (store/unindexed_tail.h):
// the program shows nothing of them, and a save may cut them away while they
// are copied. Anything more is damage for check to report. With no record
// that fits (none yet, or a sealed diary's), only a plain entry begun there.
bool IsOneSaveInProgress(std::FILE* data, std::int64_t start, std::int64_t dataSize)
{
    if (dataSize - start > kLongestEntry)
        return false;
    std::string bytes(static_cast<std::size_t>(dataSize - start), '\0');
    if (!bytes.empty() && (!SeekStreamTo(data, start) ||
                           std::fread(&bytes[0], 1, bytes.size(), data) != bytes.size()))
        return false;
    if (start > 0)
        return IsOneCutOffSave(bytes.data(), dataSize - start);
    if (bytes.size() < kHeaderLength)
        return true;
    EntryHeader header{};
    std::memcpy(&header, bytes.data(), sizeof header);
    return HasEntryMagic(header.magic) && header.headerLength == kHeaderLength &&
           header.textLength >= 0 && header.textLength <= kMaxReadText &&
           start + kHeaderLength + header.textLength >= dataSize;
}

// A sealed diary's records whose frames lie inside the copied data, and the
// data up to the end of the last of them when what lies behind is one frame's
// bytes at most (a save cut off before its record: the program never shows it).
void CutToWholeSealedRecords(Snapshot& plan)
{
    const std::size_t records = plan.index.size() / kSealedIndexRecordBytes;
    std::size_t kept = 0;
    std::int64_t lastEnd = kSealedDataHeaderBytes;
    for (; kept < records; ++kept) {
        const SealedIndexFields record =
            ReadSealedIndexRecord(plan.index.data() + kept * kSealedIndexRecordBytes);
        const std::int64_t end = std::int64_t{record.offset} + record.frameLength;
        if (!record.valid || record.ordinal != kept ||
            record.offset < static_cast<std::int32_t>(kSealedDataHeaderBytes) ||
            end > plan.dataSize)
            break;
        lastEnd = std::max(lastEnd, end);
    }
    plan.index.resize(kept * kSealedIndexRecordBytes);
    if (plan.dataSize > lastEnd && plan.dataSize - lastEnd <= std::int64_t{kLongestEntryFrame})
        plan.dataSize = lastEnd;
}

void CutToWholeRecords(Snapshot& plan, std::FILE* data)
{
    if (plan.sealed) {
        CutToWholeSealedRecords(plan);
        return;
    }
    const std::size_t records = plan.index.size() / kIndexRecordLength;
    std::size_t kept = 0;
    std::int64_t lastEnd = 0;
    for (; kept < records; ++kept) {
        IndexRecord record;
        std::memcpy(&record, plan.index.data() + kept * kIndexRecordLength, sizeof record);
        if (!RecordFits(record, plan.dataSize))
            break;
        lastEnd =
            std::max(lastEnd, std::int64_t{record.offset} + kHeaderLength + record.textLength);
    }
    plan.index.resize(kept * kIndexRecordLength);
    if (IsOneSaveInProgress(data, lastEnd, plan.dataSize))
        plan.dataSize = lastEnd;
}

std::string ReadIndex(Snapshot& plan)
{
    FileHandle index(OpenDiskFile(kIndexFile, "rb"));
    if (!index) {
        if (errno != ENOENT)
            return CannotOpen(kIndexFile);
        plan.indexMissing = true;
        return {};
    }
    const std::int64_t size = StreamSize(index.get());
    if (size < 0 || !SeekStreamTo(index.get(), 0))
        return std::string(kIndexFile) + ": cannot read it";
    plan.index.resize(static_cast<std::size_t>(size));
    // A save may lengthen it meanwhile: what was there when its size was taken is enough.
    if (!plan.index.empty() &&
        std::fread(plan.index.data(), 1, plan.index.size(), index.get()) != plan.index.size())
        return std::string(kIndexFile) + ": cannot read it";
    return {};
}

}  // namespace

std::string PlanSnapshot(bool asItIs, Snapshot& plan)
{
    std::string refusal;
    plan.data.reset(OpenPlainFile(kDataFile, refusal));
    if (!refusal.empty())
        return std::string(kDataFile) + ": is " + refusal + ", not a diary file";
    if (!plan.data)
        return CannotOpen(kDataFile) + ": there is no diary here to back up";
    std::setvbuf(plan.data.get(), nullptr, _IONBF, 0);
    plan.sealed = SealedDiaryHere();
    if (plan.sealed && !ReadKeyFileHere(plan.keyFile))
        plan.keyFile.clear();
    // The data file's size first, the index next: every save that had
    // finished by then is in the index, and every record of a save finished
    // later points past the bytes that will be copied.
    {
        // No save changes either file's end while the plan is made: one may
        // cut away what a save cut off left, which the plan then leaves out.
        const SaveLock savesPaused(plan.data.get(), kSaveLockWait, LockMode::Shared);
        plan.dataSize = StreamSize(plan.data.get());
        if (plan.dataSize < 0)
            return std::string(kDataFile) + ": cannot read it";
        if (std::string failure = ReadIndex(plan); !failure.empty())
            return failure;
        if (!asItIs)
            CutToWholeRecords(plan, plan.data.get());
    }
    if (!SeekStreamTo(plan.data.get(), 0))
        return std::string(kDataFile) + ": cannot read it";
    if (plan.sealed && plan.keyFile.empty())
        return std::string("this diary is sealed, but its key file ") + kKeyFileName +
               " is missing: a backup without it could never be opened (put it back first)";

    FileHandle settings(OpenDiskFile(kSettingsFileName, "rb"));
    if (settings) {
        const std::int64_t size = StreamSize(settings.get());
        // The program writes 49 bytes: anything far larger is for check to report, not to copy.
        if (size < 0 || size > (std::int64_t{1} << 20) || !SeekStreamTo(settings.get(), 0))
            return std::string(kSettingsFileName) + ": cannot read it";
        plan.settings.resize(static_cast<std::size_t>(size));
        if (size > 0 && std::fread(plan.settings.data(), 1, plan.settings.size(), settings.get()) !=
                            plan.settings.size())
            return std::string(kSettingsFileName) + ": cannot read it";
        plan.settingsMissing = false;
    } else if (errno != ENOENT) {
        return CannotOpen(kSettingsFileName);
    }
    return {};
}

std::string TakeSnapshot(const std::filesystem::path& folder, bool asItIs, bool flushToDisk,
                         std::vector<ManifestFile>& files)
{
    files.clear();
    Snapshot plan;
    if (std::string failure = PlanSnapshot(asItIs, plan); !failure.empty())
        return failure;

    ManifestFile file;
    if (!plan.indexMissing) {
        HashedFileWriter index(folder / kIndexFile);
        if (!index.OpenFailure().empty())
            return index.OpenFailure();
        index.Write(plan.index.data(), plan.index.size());
        if (std::string failure = index.Close(flushToDisk, file); !failure.empty())
            return failure;
        files.push_back(file);
    }
    if (std::string failure =
            CopyHashed(plan.data.get(), plan.dataSize, folder / kDataFile, flushToDisk, file);
        !failure.empty())
        return failure;
    files.push_back(file);

    if (!plan.settingsMissing) {
        HashedFileWriter settings(folder / kSettingsFileName);
        if (!settings.OpenFailure().empty())
            return settings.OpenFailure();
        settings.Write(plan.settings.data(), plan.settings.size());
        if (std::string failure = settings.Close(flushToDisk, file); !failure.empty())
            return failure;
        files.push_back(file);
    }
    if (plan.sealed) {
        HashedFileWriter key(folder / kKeyFileName);
        if (!key.OpenFailure().empty())
            return key.OpenFailure();
        key.Write(plan.keyFile.data(), plan.keyFile.size());
        if (std::string failure = key.Close(flushToDisk, file); !failure.empty())
            return failure;
        files.push_back(file);
    }
    return {};
}

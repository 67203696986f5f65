#include "tool/inspect/diary_files.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <filesystem>
#include <optional>
#include <system_error>

#include "store/diary_lock.h"
#include "store/record_reach.h"
#include "store/stream_position.h"
#include "store/unindexed_tail.h"
#include "tool/files/plain_file.h"
#include "tool/inspect/streamed_data.h"
#include "tool/text/number_text.h"

namespace {

constexpr std::size_t kRecordsPerBlock = 2340;  // 64 KiB, less than a record

std::string Refused(const char* name, const std::string& kind)
{
    return std::string(name) + ": is " + kind +
           ", not a diary file (check and repair read only plain files)";
}

// Kept ascending and once each as they come; a sound index is in order, so
// sorting is the exception, and a damaged one with millions of records at
// few places stays small.
class StartCollector {
public:
    void Add(std::int32_t offset)
    {
        if (!starts.empty() && starts.back() == offset)
            return;
        if (!starts.empty() && starts.back() > offset)
            sorted = false;
        starts.push_back(offset);
        if (starts.size() >= tidyAt) {
            Tidy();
            tidyAt = std::max<std::size_t>(tidyAt, 2 * starts.size());
        }
    }
    std::vector<std::int32_t> Take()
    {
        Tidy();
        return std::move(starts);
    }

private:
    void Tidy()
    {
        if (sorted)
            return;
        std::sort(starts.begin(), starts.end());
        starts.erase(std::unique(starts.begin(), starts.end()), starts.end());
        sorted = true;
    }

    std::vector<std::int32_t> starts;
    bool sorted = true;
    std::size_t tidyAt = std::size_t{1} << 16;
};

// As the store decides it before a save (TWMain::CutAwayUnindexedTail), over
// the records the program reads; only behind an entry the scan found.
std::int64_t FindUnindexedTail(const LoadedDiary& diary)
{
    const std::int64_t size = diary.scan.fileSize;
    IndexRecords records = diary.Records();
    IndexRecord last{};
    bool any = false;
    std::int64_t reachBefore = 0;  // the furthest any record before the last reaches
    for (IndexRecord record; records.Next(record);) {
        if (any && last.offset >= 0 && last.offset < size)
            reachBefore = std::max(
                reachBefore, std::int64_t{last.offset} + kHeaderLength + TextBytesAsked(last));
        last = record;
        any = true;
    }
    if (!any || records.failed)
        return size;
    const std::int64_t tail = UnindexedTailStart(last, size);
    const FoundEntry* entry = diary.scan.EntryAt(last.offset);
    if (tail == size || reachBefore > tail || !entry || entry->textLength != last.textLength)
        return size;
    std::string bytes(static_cast<std::size_t>(size - tail), '\0');
    if (!diary.ReadData(tail, &bytes[0], bytes.size()) ||
        !IsOneCutOffSave(bytes.data(), size - tail))
        return size;
    return tail;
}

// The offsets the index's records point at, as the scan takes them.
bool CollectKnownStarts(LoadedDiary& diary, IndexRecords records, std::int64_t dataSize)
{
    StartCollector starts;
    constexpr std::int64_t kAddressable = INT32_MAX / kIndexRecordLength;
    for (IndexRecord record;;) {
        if (records.SkipZeroRecords() > 0 && kHeaderLength <= dataSize)
            starts.Add(0);
        if (!records.Next(record))
            break;
        if (records.number < kAddressable && record.date.weekday[0] != '\0')
            diary.readRecords = records.number + 1;
        if (record.offset >= 0 && record.offset + std::int64_t{kHeaderLength} <= dataSize)
            starts.Add(record.offset);
    }
    if (records.failed) {
        diary.error = std::string(kIndexFile) + ": cannot read it";
        return false;
    }
    diary.knownStarts = starts.Take();
    return true;
}

}  // namespace

IndexRecords::IndexRecords(std::FILE* stream, std::int64_t size)
    : file(stream), left(size / kIndexRecordLength)
{
    if (left > 0 && !SeekStreamTo(file, 0))
        failed = true;
}

IndexRecords::IndexRecords(const std::string& bytes, std::int64_t size)
    : file(nullptr), heldBytes(&bytes), left(size / kIndexRecordLength)
{
    if (static_cast<std::int64_t>(bytes.size()) < left * kIndexRecordLength)
        left = static_cast<std::int64_t>(bytes.size()) / kIndexRecordLength;
}

bool IndexRecords::Refill()
{
    if (used < held)
        return true;
    if (failed || left == 0)
        return false;
    const auto records = static_cast<std::size_t>(
        std::min<std::int64_t>(left, static_cast<std::int64_t>(kRecordsPerBlock)));
    block.resize(kRecordsPerBlock * kIndexRecordLength);
    if (heldBytes) {
        held = records * kIndexRecordLength;
        std::memcpy(block.data(), heldBytes->data() + heldAt, held);
        heldAt += static_cast<std::int64_t>(held);
    } else {
        held = std::fread(block.data(), kIndexRecordLength, records, file) * kIndexRecordLength;
    }
    used = 0;
    if (held < records * kIndexRecordLength) {
        failed = true;  // the file shrank or a read failed: what was read still counts
        left = 0;
    } else {
        left -= static_cast<std::int64_t>(records);
    }
    return held > 0;
}

bool IndexRecords::Next(IndexRecord& record)
{
    if (!Refill())
        return false;
    std::memcpy(&record, block.data() + used, sizeof record);
    used += kIndexRecordLength;
    ++number;
    return true;
}

std::int64_t IndexRecords::SkipZeroRecords()
{
    // Zero when the first byte is and every byte equals the one after it.
    auto allZero = [](const unsigned char* bytes, std::size_t count) {
        return bytes[0] == 0 && std::memcmp(bytes, bytes + 1, count - 1) == 0;
    };
    std::int64_t skipped = 0;
    while (Refill()) {
        const std::size_t rest = held - used;
        std::size_t zeros = 0;
        if (allZero(block.data() + used, rest)) {
            zeros = rest / kIndexRecordLength;
        } else {
            while (allZero(block.data() + used + zeros * kIndexRecordLength, kIndexRecordLength))
                ++zeros;
        }
        used += zeros * kIndexRecordLength;
        skipped += static_cast<std::int64_t>(zeros);
        number += static_cast<std::int64_t>(zeros);
        if (used < held)
            break;
    }
    return skipped;
}

bool LoadedDiary::ReadData(std::int64_t from, void* bytes, std::size_t count) const
{
    if (!streamed)
        return SeekStreamTo(data.get(), from) && std::fread(bytes, 1, count, data.get()) == count;
    const std::int64_t end = from + static_cast<std::int64_t>(count);
    if (from >= heldTailStart &&
        end <= heldTailStart + static_cast<std::int64_t>(heldTail.size())) {
        std::memcpy(bytes, heldTail.data() + (from - heldTailStart), count);
        return true;
    }
    const auto found = std::lower_bound(heldHeaders.begin(), heldHeaders.end(), from,
                                        [](const std::pair<std::int64_t, EntryHeader>& held,
                                           std::int64_t at) { return held.first < at; });
    if (found == heldHeaders.end() || found->first != from || count > sizeof found->second)
        return false;
    std::memcpy(bytes, &found->second, count);
    return true;
}

bool LoadedDiary::KnownStartIn(std::int64_t start, std::int64_t end) const
{
    const auto found = std::lower_bound(knownStarts.begin(), knownStarts.end(), start);
    return found != knownStarts.end() && *found < end;
}

std::string CannotOpen(const char* name)
{
    return std::string(name) + ": cannot open (" + std::strerror(errno) + ")";
}

std::string NoDiaryHere()
{
    std::error_code error;
    const std::string folder = std::filesystem::current_path(error).string();
    return (error ? std::string("this folder") : folder) +
           ": there is no diary in this folder (no " + kDataFile + ")";
}

std::string RecordsAt(std::int64_t first, std::int64_t count)
{
    if (count == 1)
        return "record " + WithThousands(first + 1) + " at byte " +
               WithThousands(first * kIndexRecordLength);
    return "records " + WithThousands(first + 1) + " to " + WithThousands(first + count) +
           " (bytes " + WithThousands(first * kIndexRecordLength) + " to " +
           WithThousands((first + count) * kIndexRecordLength - 1) + ")";
}

LoadedDiary LoadDiary(const DiaryPrefix& prefix, bool pauseSaves)
{
    LoadedDiary diary;
    std::string refusal;
    diary.data.reset(OpenPlainFile(kDataFile, refusal));
    if (!diary.data) {
        if (!refusal.empty())
            diary.error = Refused(kDataFile, refusal);
        else
            diary.error = errno == ENOENT ? NoDiaryHere() : CannotOpen(kDataFile);
        return diary;
    }
    // Both files' ends as one moment left them: never an entry without its
    // record, nor a record cut short, of a save still in progress. Without
    // the lock (a save that kept it past the wait) the files are read as they are.
    std::optional<SaveLock> savesPaused;
    if (pauseSaves)
        savesPaused.emplace(diary.data.get(), kSaveLockWait, LockMode::Shared);
    std::setvbuf(diary.data.get(), nullptr, _IONBF, 0);
    diary.index.reset(OpenPlainFile(kIndexFile, refusal));
    if (!diary.index) {
        if (!refusal.empty() || errno != ENOENT) {
            diary.error = refusal.empty() ? CannotOpen(kIndexFile) : Refused(kIndexFile, refusal);
            return diary;
        }
        diary.indexMissing = true;
    } else {
        std::setvbuf(diary.index.get(), nullptr, _IONBF, 0);
        diary.indexSize = StreamSize(diary.index.get());
        if (prefix.indexSize >= 0 && diary.indexSize > prefix.indexSize)
            diary.indexSize = prefix.indexSize;
        if (diary.indexSize < 0) {
            diary.error = std::string(kIndexFile) + ": cannot read it";
            return diary;
        }
    }

    std::int64_t dataSize = StreamSize(diary.data.get());
    if (prefix.dataSize >= 0 && dataSize > prefix.dataSize)
        dataSize = prefix.dataSize;
    if (!CollectKnownStarts(diary, IndexRecords(diary.index.get(), diary.indexSize), dataSize))
        return diary;
    diary.scan = ScanDataFile(diary.data.get(), diary.knownStarts, prefix.dataSize);
    if (diary.scan.readFailed) {
        diary.error = std::string(kDataFile) + ": cannot read it";
        return diary;
    }
    diary.unindexedTail = FindUnindexedTail(diary);
    return diary;
}

LoadedDiary LoadStreamedDiary(std::string index, bool indexMissing, DataSource& data,
                              std::int64_t dataSize)
{
    LoadedDiary diary;
    diary.streamed = true;
    diary.indexMissing = indexMissing;
    diary.heldIndex = std::move(index);
    diary.indexSize = static_cast<std::int64_t>(diary.heldIndex.size());
    if (!CollectKnownStarts(diary, IndexRecords(diary.heldIndex, diary.indexSize), dataSize))
        return diary;
    CapturingStream stream(data, diary.knownStarts, dataSize);
    diary.scan = ScanDataFile(stream, dataSize, diary.knownStarts);
    if (diary.scan.readFailed || !stream.Finish()) {
        diary.error = std::string(kDataFile) + ": cannot read it";
        return diary;
    }
    diary.heldHeaders = std::move(stream.headers);
    diary.heldTail = std::move(stream.tail);
    diary.heldTailStart = stream.tailStart;
    diary.unindexedTail = FindUnindexedTail(diary);
    return diary;
}

std::string DiaryFilesNotPlain()
{
    for (const char* name : {kDataFile, kIndexFile}) {
        if (const std::string kind = NotAPlainFile(name); !kind.empty())
            return Refused(name, kind);
    }
    return {};
}

#include "tool/inspect/sealed_files.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <optional>

#include "sealed/diary_key.h"
#include "store/diary_lock.h"
#include "store/sealed_diary.h"
#include "store/stream_position.h"
#include "store/system_seams.h"
#include "tool/files/plain_file.h"
#include "tool/inspect/problem_list.h"
#include "tool/text/number_text.h"

namespace {

std::string Refused(const char* name, const std::string& kind)
{
    return std::string(name) + ": is " + kind +
           ", not a diary file (check and repair read only plain files)";
}

// The data file read forwards a block at a time, the bytes asked for at hand:
// the check asks for them in order, so it never goes back, and a stream that
// only moves forwards will do.
class FrameReader {
public:
    FrameReader(DataSource& stream, std::int64_t size) : source(stream), end(size) {}

    // `count` bytes at `at` (inside the file), or nullptr when the read fails.
    const unsigned char* At(std::int64_t at, std::size_t count)
    {
        if (at < start || at + static_cast<std::int64_t>(count) > start + held) {
            if (!Refill(at, count)) {
                failed = true;
                start = held = 0;
                return nullptr;
            }
        }
        return block.data() + (at - start);
    }

    bool failed = false;

private:
    static constexpr std::size_t kBlock = std::size_t{1} << 20;

    bool Refill(std::int64_t at, std::size_t count)
    {
        const std::size_t wanted =
            static_cast<std::size_t>(std::min<std::int64_t>(std::max(kBlock, count), end - at));
        // What is held from `at` on stays; the rest comes from where the source stands.
        std::size_t keep = 0;
        if (at >= start && at < start + held) {
            keep = static_cast<std::size_t>(start + held - at);
            std::memmove(block.data(), block.data() + (at - start), keep);
        }
        block.resize(std::max(block.size(), wanted));
        const std::int64_t readFrom = at + static_cast<std::int64_t>(keep);
        if (readFrom < sourceAt || !Pass(readFrom - sourceAt))
            return false;
        const std::size_t got = ReadFully(block.data() + keep, wanted - keep);
        sourceAt += static_cast<std::int64_t>(got);
        start = at;
        held = static_cast<std::int64_t>(keep + got);
        return keep + got == wanted;
    }

    // Reads over `count` bytes that nothing asks for (between frames).
    bool Pass(std::int64_t count)
    {
        for (; count > 0;) {
            const auto step = static_cast<std::size_t>(
                std::min<std::int64_t>(count, static_cast<std::int64_t>(kBlock)));
            block.resize(std::max(block.size(), step));
            if (ReadFully(block.data(), step) != step)
                return false;
            sourceAt += static_cast<std::int64_t>(step);
            count -= static_cast<std::int64_t>(step);
        }
        return true;
    }

    std::size_t ReadFully(unsigned char* into, std::size_t size)
    {
        std::size_t got = 0;
        for (std::size_t step; got < size && (step = source.Read(into + got, size - got)) > 0;)
            got += step;
        return got;
    }

    DataSource& source;
    std::int64_t end;
    std::vector<unsigned char> block;
    std::int64_t start = 0;
    std::int64_t held = 0;
    std::int64_t sourceAt = 0;  // the source stands at the file's first byte
};

// The data file on disk as a source of its bytes, from its first.
class FileData : public DataSource {
public:
    explicit FileData(std::FILE* stream) : file(stream), failed(!SeekStreamTo(stream, 0)) {}
    bool SeekTo(std::int64_t position) override { return SeekStreamTo(file, position); }
    std::size_t Read(void* bytes, std::size_t size) override
    {
        return failed ? 0 : std::fread(bytes, 1, size, file);
    }
    bool Failed() const override { return failed || std::ferror(file) != 0; }

private:
    std::FILE* file;
    bool failed;
};

// A frame's prefix at `at` whose frame lies inside the file and is no longer
// than the store reads (a longer one it shows as damaged).
FramePrefix FrameStartingAt(FrameReader& reader, std::int64_t at, std::int64_t size)
{
    if (size - at < static_cast<std::int64_t>(kFramePrefixBytes))
        return {};
    const unsigned char* bytes = reader.At(at, kFramePrefixBytes);
    if (!bytes)
        return {};
    FramePrefix prefix = ReadFramePrefix(bytes, kFramePrefixBytes);
    if (prefix.frameLength > kLongestEntryFrame || at + prefix.frameLength > size)
        prefix.valid = false;
    return prefix;
}

void AddStray(LoadedSealedDiary& diary, std::int64_t start, std::int64_t end, std::string why)
{
    ++diary.strayCount;
    diary.lastStray = {start, end, why};
    if (static_cast<std::int64_t>(diary.strays.size()) < kListedOfAKind)
        diary.strays.push_back({start, end, std::move(why)});
}

// The first place inside [from, end) where a record's own frame starts (its
// number and length in the prefix there), or -1.
std::int64_t OwnStartInside(FrameReader& reader, const std::vector<SealedIndexFields>& knownStarts,
                            std::int64_t from, std::int64_t end, std::int64_t size)
{
    auto inside = std::upper_bound(
        knownStarts.begin(), knownStarts.end(), from,
        [](std::int64_t at, const SealedIndexFields& record) { return at < record.offset; });
    for (; inside != knownStarts.end() && inside->offset < end; ++inside) {
        const FramePrefix there = FrameStartingAt(reader, inside->offset, size);
        if (there.valid && there.ordinal == inside->ordinal &&
            there.frameLength == inside->frameLength)
            return inside->offset;
    }
    return -1;
}

// Walks the frames from the header on; bytes that are no frame are skipped up
// to the next prefix. A frame whose length runs over a record's own frame ends
// there: a damaged length cannot hide the frames after it. Only a record's own
// frame counts (one that repair keeps where it is), so a repaired index finds
// the same frames as the damaged one did.
void ScanFrames(LoadedSealedDiary& diary, const std::vector<SealedIndexFields>& knownStarts,
                FrameReader& reader)
{
    const std::int64_t size = diary.dataSize;
    std::int64_t at = static_cast<std::int64_t>(kSealedDataHeaderBytes);
    while (at < size && !reader.failed) {
        const FramePrefix prefix = FrameStartingAt(reader, at, size);
        std::int64_t next = at;
        std::string why;
        if (prefix.valid) {
            const std::int64_t frameEnd = at + prefix.frameLength;
            const std::int64_t inside = OwnStartInside(reader, knownStarts, at, frameEnd, size);
            if (inside < 0) {
                diary.frames.push_back({at, prefix.ordinal, prefix.frameLength});
                at = frameEnd;
                continue;
            }
            next = inside;
            why = "its length runs over the frame at byte " + WithThousands(next);
        } else {
            why = size - at < static_cast<std::int64_t>(kFramePrefixBytes)
                      ? "a frame's start cut short"
                      : "no frame starts there";
            for (next = at + 1; next < size && !reader.failed; ++next) {
                const unsigned char* byte = reader.At(next, 1);
                if (byte && *byte == static_cast<unsigned char>(kSealedEntryMagic[0]) &&
                    FrameStartingAt(reader, next, size).valid)
                    break;
            }
        }
        AddStray(diary, at, next, std::move(why));
        at = next;
    }
    if (reader.failed)
        diary.error = std::string(kDataFile) + ": cannot read it";
}

// Whether the data file's header names another diary than the key file.
void CompareIds(LoadedSealedDiary& diary)
{
    diary.idDiffers =
        diary.key == KeyFileState::Whole && diary.headerRead &&
        std::memcmp(diary.headerId.data(), diary.keyFile.data() + kKeyFileIdAt, kDiaryIdBytes) != 0;
}

void ReadKeyFile(LoadedSealedDiary& diary)
{
    // A FIFO in its place would never answer: no key file is one.
    if (!NotAPlainFile(kKeyFileName).empty()) {
        diary.key = KeyFileState::Damaged;
        return;
    }
    std::string bytes;
    if (ReadKeyFileHere(bytes))
        TakeKeyFile(diary, &bytes);
}

void ReadDataHeader(LoadedSealedDiary& diary, FrameReader& reader)
{
    if (diary.dataSize == 0)
        return;
    const std::size_t size = static_cast<std::size_t>(
        std::min<std::int64_t>(diary.dataSize, static_cast<std::int64_t>(kSealedDataHeaderBytes)));
    const unsigned char* head = reader.At(0, size);
    if (!head) {
        diary.error = std::string(kDataFile) + ": cannot read it";
        return;
    }
    if (size < kSealedDataHeaderBytes) {
        diary.headerDefect =
            "cut short at " + CountOf(static_cast<std::int64_t>(size), "byte", "bytes");
    } else if (!ReadSealedDataHeader(head, size, diary.headerId.data())) {
        diary.headerDefect = "not a sealed diary's";
    } else {
        diary.headerRead = true;
        CompareIds(diary);
    }
}

// The index's records, as many as the data file can hold frames for; those
// that carry their own number, by the place they point at, into `knownStarts`.
void ReadRecords(LoadedSealedDiary& diary, IndexRecords records,
                 std::vector<SealedIndexFields>& knownStarts)
{
    // No more records can each have a frame of their own than the smallest frames fit.
    const auto kept = static_cast<std::size_t>(
        diary.dataSize / static_cast<std::int64_t>(SealedFrameBytes(0)) + 1);
    for (IndexRecord record; records.Next(record);) {
        unsigned char raw[kSealedIndexRecordBytes];
        std::memcpy(raw, &record, sizeof raw);
        if (raw[0] != 0)
            diary.readRecords = records.number + 1;
        if (diary.records.size() == kept)
            continue;
        diary.records.push_back(ReadSealedIndexRecord(raw));
        const SealedIndexFields& read = diary.records.back();
        if (read.valid && read.ordinal == diary.records.size() - 1)
            knownStarts.push_back(read);
    }
    if (records.failed) {
        diary.error = std::string(kIndexFile) + ": cannot read it";
        return;
    }
    if (static_cast<std::int64_t>(diary.records.size()) > diary.readRecords)
        diary.records.resize(static_cast<std::size_t>(diary.readRecords));
    std::sort(
        knownStarts.begin(), knownStarts.end(),
        [](const SealedIndexFields& a, const SealedIndexFields& b) { return a.offset < b.offset; });
}

// The data file's header and frames from `source`, which stands at its first byte.
void ReadDataFile(LoadedSealedDiary& diary, const std::vector<SealedIndexFields>& knownStarts,
                  DataSource& source)
{
    FrameReader reader(source, diary.dataSize);
    ReadDataHeader(diary, reader);
    // The frames are looked at even behind a damaged header: repair and check
    // still tell what the index points at.
    if (diary.error.empty() && diary.dataSize >= static_cast<std::int64_t>(kSealedDataHeaderBytes))
        ScanFrames(diary, knownStarts, reader);
}

}  // namespace

bool SealedDiaryToInspect()
{
    if (!DiaryFilesNotPlain().empty())
        return false;  // refused as a plain diary's files are
    return !NotAPlainFile(kKeyFileName).empty() || SealedDiaryHere();
}

const SealedFrame* LoadedSealedDiary::FrameAt(std::int64_t offset) const
{
    const auto found = std::lower_bound(
        frames.begin(), frames.end(), offset,
        [](const SealedFrame& frame, std::int64_t at) { return frame.offset < at; });
    return found != frames.end() && found->offset == offset ? &*found : nullptr;
}

const SealedFrame* LoadedSealedDiary::OwnFrame(std::size_t k) const
{
    const SealedIndexFields& record = records[k];
    if (!record.valid || record.ordinal != k)
        return nullptr;
    const SealedFrame* frame = FrameAt(record.offset);
    return frame && frame->ordinal == k && frame->length == record.frameLength ? frame : nullptr;
}

LoadedSealedDiary LoadSealedDiary(const DiaryPrefix& prefix, bool pauseSaves)
{
    LoadedSealedDiary diary;
    ReadKeyFile(diary);
    std::string refusal;
    diary.data.reset(OpenPlainFile(kDataFile, refusal));
    if (!diary.data) {
        diary.error = !refusal.empty()  ? Refused(kDataFile, refusal)
                      : errno == ENOENT ? NoDiaryHere()
                                        : CannotOpen(kDataFile);
        return diary;
    }
    // Both files' ends as one moment left them, as for a plain diary.
    std::optional<SaveLock> savesPaused;
    if (pauseSaves)
        savesPaused.emplace(diary.data.get(), kSaveLockWait, LockMode::Shared);
    std::setvbuf(diary.data.get(), nullptr, _IONBF, 0);
    FileHandle index(OpenPlainFile(kIndexFile, refusal));
    if (!index) {
        if (!refusal.empty() || errno != ENOENT) {
            diary.error = refusal.empty() ? CannotOpen(kIndexFile) : Refused(kIndexFile, refusal);
            return diary;
        }
        diary.indexMissing = true;
    } else {
        std::setvbuf(index.get(), nullptr, _IONBF, 0);
        diary.indexSize = StreamSize(index.get());
        if (prefix.indexSize >= 0 && diary.indexSize > prefix.indexSize)
            diary.indexSize = prefix.indexSize;
        if (diary.indexSize < 0) {
            diary.error = std::string(kIndexFile) + ": cannot read it";
            return diary;
        }
    }
    diary.dataSize = StreamSize(diary.data.get());
    if (prefix.dataSize >= 0 && diary.dataSize > prefix.dataSize)
        diary.dataSize = prefix.dataSize;
    if (diary.dataSize < 0) {
        diary.error = std::string(kDataFile) + ": cannot read it";
        return diary;
    }

    std::vector<SealedIndexFields> knownStarts;
    ReadRecords(diary, IndexRecords(index.get(), diary.indexSize), knownStarts);
    if (!diary.error.empty())
        return diary;
    FileData source(diary.data.get());
    ReadDataFile(diary, knownStarts, source);
    return diary;
}

LoadedSealedDiary LoadStreamedSealedDiary(const std::string& index, bool indexMissing,
                                          DataSource& data, std::int64_t dataSize)
{
    LoadedSealedDiary diary;
    diary.indexMissing = indexMissing;
    diary.indexSize = static_cast<std::int64_t>(index.size());
    diary.dataSize = dataSize;
    std::vector<SealedIndexFields> knownStarts;
    ReadRecords(diary, IndexRecords(index, diary.indexSize), knownStarts);
    if (diary.error.empty())
        ReadDataFile(diary, knownStarts, data);
    return diary;
}

void TakeKeyFile(LoadedSealedDiary& diary, const std::string* bytes)
{
    diary.key = !bytes                  ? KeyFileState::Missing
                : KeyFileIntact(*bytes) ? KeyFileState::Whole
                                        : KeyFileState::Damaged;
    diary.keyFile = diary.key == KeyFileState::Whole ? *bytes : std::string();
    CompareIds(diary);
}

bool OpenFramesOf(const LoadedSealedDiary& diary, DataSource& source, const FrameOpener& open)
{
    FrameReader reader(source, diary.dataSize);
    for (const SealedFrame& frame : diary.frames) {
        if (frame.ordinal >= diary.records.size() || diary.OwnFrame(frame.ordinal) != &frame)
            continue;
        const unsigned char* bytes = reader.At(frame.offset, frame.length);
        if (!bytes)
            return false;
        if (!open(frame.ordinal, frame, bytes))
            break;
    }
    return true;
}

bool OpenFramesOf(const LoadedSealedDiary& diary, const FrameOpener& open)
{
    FileData source(diary.data.get());
    return OpenFramesOf(diary, source, open);
}

std::string KeyFileProblem(const LoadedSealedDiary& diary)
{
    switch (diary.key) {
    case KeyFileState::Whole:
        return {};
    case KeyFileState::Missing:
        return std::string(kKeyFileName) +
               ": missing: this sealed diary cannot be opened without it (put back a copy from a "
               "backup)";
    case KeyFileState::Damaged:
        break;
    }
    return std::string(kKeyFileName) +
           ": damaged (its layout or checksum is not as written): this sealed diary cannot be "
           "opened without it (put back a copy from a backup)";
}

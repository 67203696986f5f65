#include "tool/sealing/diary_sealing.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "store/byte_operations.h"
#include "store/diary_format.h"
#include "store/diary_lock.h"
#include "store/diary_swap.h"
#include "store/sealed_diary.h"
#include "store/system_seams.h"
#include "store/write_beside.h"

namespace {

SealingStepHook stepHook = nullptr;

void Step(const char* step)
{
    if (stepHook)
        stepHook(step);
}

bool ReadWholeFile(const char* name, std::string& bytes)
{
    std::FILE* file = OpenDiskFile(name, "rb");
    if (!file)
        return false;
    bytes.clear();
    const long long size = DiskFileSize(file);
    if (size > 0)
        bytes.reserve(static_cast<std::size_t>(size));
    char block[65536];
    std::size_t got;
    while ((got = std::fread(block, 1, sizeof block, file)) > 0)
        bytes.append(block, got);
    const bool whole = !std::ferror(file);
    std::fclose(file);
    return whole;
}

bool Exists(const char* name)
{
    std::FILE* file = OpenDiskFile(name, "rb");
    if (file)
        std::fclose(file);
    return file != nullptr;
}

// The index's records as the store counts them: whole ones, without records
// of a torn write at the end.
std::size_t WholeRecords(const std::string& index)
{
    std::size_t size = index.size() - index.size() % kIndexRecordLength;
    while (size >= static_cast<std::size_t>(kIndexRecordLength) &&
           index[size - static_cast<std::size_t>(kIndexRecordLength)] == 0)
        size -= static_cast<std::size_t>(kIndexRecordLength);
    return size / static_cast<std::size_t>(kIndexRecordLength);
}

bool WriteNewFile(const char* target, const std::string& bytes)
{
    return WriteBesideAndReplace(
               SwapNewName(target).c_str(),
               [&](std::FILE* file) {
                   return std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
               },
               StreamBuffering::Large)
        .Succeeded();
}

// Overwrites a file with zeros in place, flushed, before it is replaced: the
// file system may still keep the old bytes elsewhere (docs/tool.md says where).
void OverwriteWithZeros(const char* name)
{
    std::FILE* file = OpenDiskFile(name, "r+b");
    if (!file)
        return;
    const long long size = DiskFileSize(file);
    const std::vector<char> zeros(65536, 0);
    bool written = size >= 0 && std::fseek(file, 0, SEEK_SET) == 0;
    for (long long left = size; written && left > 0;) {
        const std::size_t part = static_cast<std::size_t>(std::min<long long>(left, 65536));
        written = std::fwrite(zeros.data(), 1, part, file) == part;
        left -= static_cast<long long>(part);
    }
    if (written)
        FlushToDisk(file);
    std::fclose(file);
}

// An entry as the program saves it: the header and the scrambled text, and
// the index record pointing at it.
void AppendPlainEntry(std::string& data, std::string& index, const EntryHeader& header,
                      const char* text, std::size_t textBytes)
{
    IndexRecord record{};
    record.date = header.date;
    record.headerLength = header.headerLength;
    record.textLength = header.textLength;
    record.offset = static_cast<std::int32_t>(data.size());
    data.append(reinterpret_cast<const char*>(&header), sizeof header);
    const std::size_t textStart = data.size();
    if (textBytes > 0)
        data.append(text, textBytes);
    ScrambleBytes(data.data() + textStart, textBytes);
    index.append(reinterpret_cast<const char*>(&record), sizeof record);
}

SealingResult Failed(const std::string& message)
{
    SealingResult result;
    return result.Stop(ExitStatus::CannotRun, message);
}

using StopFlag = const std::atomic<bool>*;

bool Stopped(StopFlag stop) { return stop && stop->load(); }

// The new files written so far are removed: nothing of the change is left.
SealingResult StoppedResult()
{
    RemoveUncommittedSwapFiles();
    SealingResult result;
    return result.Stop(ExitStatus::Interrupted, "cancelled: nothing was changed");
}

SealingResult Done(const std::string& message)
{
    SealingResult result;
    result.Say(message);
    return result;
}

// The diary's files held against every store and other command; a change
// left committed by a cut-off run is finished first.
struct HeldDiary {
    HeldDiary()
    {
        if (DiarySwapPending())
            FinishDiarySwap();
        replacement = std::make_unique<DiaryReplacement>(kDataFile);
        if (!replacement->InUse())
            RemoveUncommittedSwapFiles();
    }
    bool InUse() const { return replacement->InUse(); }
    // Commits, then lets go of the data file (Windows renames no open file) and finishes.
    bool CommitAndFinish(const std::vector<std::string>& replaced,
                         const std::vector<std::string>& removed, bool zeroOldFiles)
    {
        if (!CommitDiarySwap(replaced, removed))
            return false;
        Step("committed");
        if (zeroOldFiles) {
            OverwriteWithZeros(kDataFile);
            OverwriteWithZeros(kIndexFile);
            Step("zeroed");
        }
        replacement.reset();
        FinishDiarySwap();  // the next opening finishes what a failure here leaves
        return true;
    }
    std::unique_ptr<DiaryReplacement> replacement;
};

bool IsSealedHere(const std::string& data)
{
    return Exists(kKeyFileName) ||
           (data.size() >= 8 && std::memcmp(data.data(), kSealedDataMagic, 8) == 0);
}

}  // namespace

void SetSealingStepHook(SealingStepHook hook) { stepHook = hook; }

namespace {

// The entry that index record `record` points at, when it is whole.
bool PlainEntryAt(const std::string& data, const IndexRecord& record, EntryHeader& header)
{
    header = EntryHeader{};
    const bool inside = record.offset >= 0 &&
                        static_cast<std::size_t>(record.offset) + kHeaderLength <= data.size();
    if (inside)
        std::memcpy(&header, data.data() + record.offset, kHeaderLength);
    return inside &&
           IsPlausibleHeader(header, record.offset, static_cast<std::int64_t>(data.size())) &&
           record.textLength == header.textLength;
}

IndexRecord RecordNumber(const std::string& index, std::size_t number)
{
    IndexRecord record;
    std::memcpy(&record, index.data() + number * kIndexRecordLength, sizeof record);
    return record;
}

// Seals every entry of the plain `data` and `index` straight into the new
// data file's stream (no second copy of the diary in memory), building the
// sealed index beside.
class EntryStreamSealer {
public:
    EntryStreamSealer(SealedDiary& sealer, const std::string& plainData,
                      const std::string& plainIndex, std::size_t count, StopFlag stopFlag)
        : sealed(sealer), data(plainData), index(plainIndex), records(count), stop(stopFlag)
    {
        sealedIndex.reserve(records * kSealedIndexRecordBytes);
    }
    ~EntryStreamSealer() { WipeSecret(text.data(), text.size()); }

    bool WriteTo(std::FILE* file)
    {
        unsigned char head[kSealedDataHeaderBytes];
        sealed.DataHeader(head);
        if (std::fwrite(head, 1, sizeof head, file) != sizeof head)
            return false;
        std::int64_t offset = sizeof head;
        for (std::size_t number = 0; number < records; ++number) {
            if (Stopped(stop))
                return false;  // a Cancel: the new file is removed, nothing changed
            EntryHeader header;
            const IndexRecord record = RecordNumber(index, number);
            if (!PlainEntryAt(data, record, header))
                return false;  // checked before: the files changed under the lock
            const auto textLength = static_cast<std::size_t>(header.textLength);
            const char* stored = data.data() + record.offset + kHeaderLength;
            if (header.scrambled == 1)
                ScrambleCopy(text.data(), stored, textLength);
            else if (textLength > 0)
                std::memcpy(text.data(), stored, textLength);
            header.scrambled = 0;
            if (!sealed.Seal(static_cast<std::uint32_t>(number), offset, header, text.data(),
                             textLength, frame) ||
                std::fwrite(frame.data(), 1, frame.size(), file) != frame.size())
                return false;
            unsigned char sealedRecord[kSealedIndexRecordBytes];
            MakeSealedIndexRecord(static_cast<std::uint32_t>(number),
                                  static_cast<std::uint32_t>(frame.size()),
                                  static_cast<std::int32_t>(offset), sealedRecord);
            sealedIndex.append(reinterpret_cast<const char*>(sealedRecord), sizeof sealedRecord);
            offset += static_cast<std::int64_t>(frame.size());
        }
        return true;
    }
    const std::string& Index() const { return sealedIndex; }

private:
    SealedDiary& sealed;
    const std::string& data;
    const std::string& index;
    const std::size_t records;
    const StopFlag stop;
    std::string sealedIndex;
    // One buffer for every text (growing one would leave copies unwiped).
    std::vector<char> text = std::vector<char>(kMaxReadText);
    std::vector<unsigned char> frame = std::vector<unsigned char>(kLongestEntryFrame);
};

}  // namespace

SealingResult SealDiaryHere(const SecretText& passphrase, const KdfParameters& parameters,
                            StopFlag stop)
{
    HeldDiary held;
    if (held.InUse())
        return Failed(kDiaryInUse);
    std::string data, index;
    if (!ReadWholeFile(kDataFile, data) || !ReadWholeFile(kIndexFile, index))
        return Failed("no diary here (TARNWLE.DAT and TARNWLI.DAT) or it cannot be read");
    if (IsSealedHere(data))
        return Failed("this diary is sealed already");
    const std::size_t records = WholeRecords(index);
    for (std::size_t number = 0; number < records; ++number) {
        EntryHeader header;
        if (!PlainEntryAt(data, RecordNumber(index, number), header))
            return Failed("entry " + std::to_string(number + 1) +
                          " is damaged: run check and repair first; nothing was changed");
    }
    if (records > 0 &&
        data.size() + records * (kFramePrefixBytes + kPaddingStep + kTagBytes) > INT32_MAX)
        return Failed("the diary is too large to seal (a sealed data file holds at most 2 GB)");

    if (Stopped(stop))
        return StoppedResult();
    DiaryKey key;
    key.MakeNew();
    const std::string keyFile = WrapDiaryKey(key, passphrase.Data(), passphrase.Size(), parameters);
    if (keyFile.empty())
        return Failed("the key could not be derived from the passphrase (not enough memory?)");
    SealedDiary sealed;
    UseDiaryKey(&key);
    sealed.Recognise(nullptr, 0, true);
    UseDiaryKey(nullptr);

    Step("reading");
    if (Stopped(stop))
        return StoppedResult();
    if (!WriteNewFile(kKeyFileName, keyFile))
        return Failed("the key file could not be written; nothing was changed");
    Step("key file");
    if (Stopped(stop))
        return StoppedResult();
    EntryStreamSealer entries(sealed, data, index, records, stop);
    const bool dataWritten =
        WriteBesideAndReplace(
            SwapNewName(kDataFile).c_str(), [&](std::FILE* file) { return entries.WriteTo(file); },
            StreamBuffering::Large)
            .Succeeded();
    WipeSecret(data.data(), data.size());
    if (Stopped(stop))
        return StoppedResult();
    if (!dataWritten)
        return Failed("the sealed data file could not be written; nothing was changed");
    Step("data file");
    if (Stopped(stop))
        return StoppedResult();
    if (!WriteNewFile(kIndexFile, entries.Index()))
        return Failed("the sealed index could not be written; nothing was changed");
    Step("index");
    if (Stopped(stop))
        return StoppedResult();
    if (!held.CommitAndFinish({kKeyFileName, kDataFile, kIndexFile}, {}, true))
        return Failed("the sealed files could not be put in place; nothing was changed");
    return Done(
        "sealed. Keep TARNWLK.DAT and the passphrase: without either the diary is lost "
        "for good, so keep a copy of TARNWLK.DAT with your backups.");
}

SealingResult UnsealDiaryHere(const SecretText& passphrase, StopFlag stop)
{
    HeldDiary held;
    if (held.InUse())
        return Failed(kDiaryInUse);
    std::string keyFile, data, index;
    if (!ReadWholeFile(kKeyFileName, keyFile))
        return Failed("this diary is not sealed (no TARNWLK.DAT)");
    if (!ReadWholeFile(kDataFile, data) || !ReadWholeFile(kIndexFile, index))
        return Failed("no diary here (TARNWLE.DAT and TARNWLI.DAT) or it cannot be read");
    if (Stopped(stop))
        return StoppedResult();
    DiaryKey key;
    switch (OpenKeyFile(keyFile, passphrase.Data(), passphrase.Size(), key)) {
    case KeyFileOutcome::Opened:
        break;
    case KeyFileOutcome::WrongPassphrase:
        return Failed("wrong passphrase");
    case KeyFileOutcome::Damaged:
        return Failed("TARNWLK.DAT is damaged: the diary cannot be opened without it");
    case KeyFileOutcome::CannotDerive:
        return Failed("the key could not be derived (not enough memory?)");
    }
    SealedDiary sealed;
    UseDiaryKey(&key);
    sealed.Recognise(reinterpret_cast<const unsigned char*>(data.data()),
                     std::min<std::size_t>(data.size(), kSealedDataHeaderBytes), true);
    UseDiaryKey(nullptr);
    if (sealed.Current() != SealedDiary::State::Open && !data.empty())
        return Failed("TARNWLE.DAT is not this key's sealed diary, or its header is damaged");

    std::string plainData, plainIndex;
    const std::size_t records = WholeRecords(index);
    // A plain entry is shorter than its frame: the strings never grow (and
    // leave no copy of a text behind in a block given back).
    plainData.reserve(data.size());
    plainIndex.reserve(records * kIndexRecordLength);
    for (std::size_t number = 0; number < records; ++number) {
        if (Stopped(stop)) {
            WipeSecret(plainData.data(), plainData.size());
            return StoppedResult();
        }
        IndexRecord record;
        std::memcpy(&record, index.data() + number * kIndexRecordLength, sizeof record);
        SealedDiary::MarkIfMisplaced(record,
                                     static_cast<std::int32_t>(number * kIndexRecordLength));
        const std::size_t length = SealedDiary::FrameLength(record);
        EntryHeader header;
        const char* text = nullptr;
        std::size_t textBytes = 0;
        const bool inside =
            length > 0 && static_cast<std::size_t>(record.offset) + length <= data.size();
        if (!inside ||
            !sealed.Open(record, data.data() + record.offset, length, header, text, textBytes))
            return Failed("entry " + std::to_string(number + 1) +
                          " is damaged: nothing was changed (check names every damaged entry)");
        header.scrambled = 1;
        AppendPlainEntry(plainData, plainIndex, header, text, textBytes);
    }
    Step("reading");
    if (Stopped(stop)) {
        WipeSecret(plainData.data(), plainData.size());
        return StoppedResult();
    }
    if (!WriteNewFile(kDataFile, plainData))
        return Failed("the plain data file could not be written; nothing was changed");
    Step("data file");
    WipeSecret(plainData.data(), plainData.size());
    if (Stopped(stop))
        return StoppedResult();
    if (!WriteNewFile(kIndexFile, plainIndex))
        return Failed("the plain index could not be written; nothing was changed");
    Step("index");
    if (Stopped(stop))
        return StoppedResult();
    if (!held.CommitAndFinish({kDataFile, kIndexFile}, {kKeyFileName}, false))
        return Failed("the plain files could not be put in place; nothing was changed");
    return Done("unsealed: the diary's files are plain again, readable by anyone who has them");
}

SealingResult ChangePassphraseHere(const SecretText& oldPassphrase, const SecretText& newPassphrase,
                                   const KdfParameters& parameters, StopFlag stop)
{
    HeldDiary held;
    if (held.InUse())
        return Failed(kDiaryInUse);
    std::string keyFile;
    if (!ReadWholeFile(kKeyFileName, keyFile))
        return Failed("this diary is not sealed (no TARNWLK.DAT)");
    DiaryKey key;
    switch (OpenKeyFile(keyFile, oldPassphrase.Data(), oldPassphrase.Size(), key)) {
    case KeyFileOutcome::Opened:
        break;
    case KeyFileOutcome::WrongPassphrase:
        return Failed("wrong passphrase");
    case KeyFileOutcome::Damaged:
        return Failed("TARNWLK.DAT is damaged: the diary cannot be opened without it");
    case KeyFileOutcome::CannotDerive:
        return Failed("the key could not be derived (not enough memory?)");
    }
    if (Stopped(stop))
        return StoppedResult();
    const std::string rewrapped =
        WrapDiaryKey(key, newPassphrase.Data(), newPassphrase.Size(), parameters);
    if (rewrapped.empty())
        return Failed("the key could not be derived from the new passphrase");
    Step("reading");
    if (Stopped(stop))
        return StoppedResult();
    const ReplaceOutcome outcome = WriteBesideAndReplace(kKeyFileName, [&](std::FILE* file) {
        return std::fwrite(rewrapped.data(), 1, rewrapped.size(), file) == rewrapped.size();
    });
    if (!outcome.Succeeded())
        return Failed(
            "TARNWLK.DAT could not be replaced; the old passphrase still opens the diary");
    return Done("the passphrase is changed; the entries are as they were");
}

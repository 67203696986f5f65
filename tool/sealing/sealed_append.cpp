#include "tool/sealing/sealed_append.h"

#include <climits>
#include <cstdio>
#include <cstring>
#include <memory>

#include "store/diary_lock.h"
#include "store/diary_swap.h"
#include "store/sealed_diary.h"
#include "store/system_seams.h"
#include "store/write_beside.h"

namespace {

// The whole of a diary file, or false when it cannot be read (a missing index is empty).
bool ReadWhole(const char* name, std::string& bytes, bool mayBeMissing)
{
    bytes.clear();
    std::FILE* file = OpenDiskFile(name, "rb");
    if (!file)
        return mayBeMissing;
    char block[65536];
    for (std::size_t got; (got = std::fread(block, 1, sizeof block, file)) > 0;)
        bytes.append(block, got);
    const bool read = std::ferror(file) == 0;
    std::fclose(file);
    return read;
}

bool WriteNew(const char* target, const std::string& bytes)
{
    return WriteBesideAndReplace(
               SwapNewName(target).c_str(),
               [&](std::FILE* file) {
                   return std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
               },
               StreamBuffering::Large)
        .Succeeded();
}

}  // namespace

EngineReport AppendSealedEntriesHere(const DiaryKey& key, const std::vector<PlainEntry>& entries)
{
    EngineReport out;
    if (DiarySwapPending())
        FinishDiarySwap();
    auto held = std::make_unique<DiaryReplacement>(kDataFile);
    if (held->InUse())
        return out.Stop(ExitStatus::CannotRun, kDiaryInUse);
    RemoveUncommittedSwapFiles();
    std::string data, index;
    if (!ReadWhole(kDataFile, data, false) || !ReadWhole(kIndexFile, index, true))
        return out.Stop(ExitStatus::CannotRun, "the sealed diary's files cannot be read");

    unsigned char head[kSealedDataHeaderBytes];
    MakeSealedDataHeader(key, head);
    if (data.empty())
        data.assign(reinterpret_cast<const char*>(head), sizeof head);
    else if (data.size() < sizeof head || std::memcmp(data.data(), head, sizeof head) != 0)
        return out.Stop(ExitStatus::CannotRun,
                        std::string(kDataFile) +
                            ": its header is damaged, or names another diary than its key file: "
                            "nothing was added (see check)");
    // The store's own sealing, with this diary's key whichever the store uses.
    const DiaryKey* inUse = DiaryKeyInUse();
    UseDiaryKey(&key);
    SealedDiary sealed;
    sealed.Recognise(head, sizeof head, true);
    UseDiaryKey(inUse);

    // Whole records only, without those of a torn write at the end, as a save counts them.
    std::size_t records = index.size() / kSealedIndexRecordBytes;
    while (records > 0 && index[(records - 1) * kSealedIndexRecordBytes] == 0)
        --records;
    index.resize(records * kSealedIndexRecordBytes);
    std::vector<unsigned char> frame;
    for (const PlainEntry& entry : entries) {
        const auto offset = static_cast<std::int64_t>(data.size());
        if (!sealed.Seal(static_cast<std::uint32_t>(records), offset, entry.header,
                         entry.text.data(), entry.text.size(), frame))
            return out.Stop(ExitStatus::CannotRun, "an entry could not be sealed");
        if (offset > INT32_MAX - static_cast<std::int64_t>(frame.size()))
            return out.Stop(ExitStatus::CannotRun,
                            "too many entries for one diary (its files would pass 2 GB)");
        data.append(reinterpret_cast<const char*>(frame.data()), frame.size());
        unsigned char record[kSealedIndexRecordBytes];
        MakeSealedIndexRecord(static_cast<std::uint32_t>(records),
                              static_cast<std::uint32_t>(frame.size()),
                              static_cast<std::int32_t>(offset), record);
        index.append(reinterpret_cast<const char*>(record), sizeof record);
        ++records;
    }
    if (!WriteNew(kDataFile, data) || !WriteNew(kIndexFile, index) ||
        !CommitDiarySwap({kDataFile, kIndexFile}, {})) {
        RemoveUncommittedSwapFiles();
        return out.Stop(ExitStatus::CannotRun,
                        "the sealed diary's new files cannot be written: nothing was added");
    }
    held.reset();       // Windows renames no file held open
    FinishDiarySwap();  // the next opening finishes what a failure here leaves
    return out;
}

#include "tool/merge/merge_copies.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <new>
#include <system_error>
#include <utility>
#ifdef __linux__
#include <sys/mman.h>
#endif

#include "sealed/locked_bytes.h"
#include "sealed/sealed_entry.h"
#include "store/sealed_diary.h"
#include "store/system_seams.h"
#include "tool/inspect/diary_files.h"

namespace fs = std::filesystem;

namespace {

// A conflict copy's name holds the device's, in any letters: on Windows it is
// opened by its wide name, which the system's code page may not spell.
std::FILE* OpenToRead(const fs::path& path)
{
#ifdef _WIN32
    return _wfopen(path.wstring().c_str(), L"rb");
#else
    return OpenDiskFile(path.string().c_str(), "rb");
#endif
}

// Where the index says entries start: hints for the scan, nothing more.
std::vector<std::int32_t> IndexedStarts(const fs::path& indexFile, std::int64_t dataSize)
{
    std::vector<std::int32_t> starts;
    if (indexFile.empty())
        return starts;
    FileHandle index(OpenToRead(indexFile));
    if (!index)
        return starts;
    IndexRecords records(index.get(),
                         DiskFileSize(index.get()) / kIndexRecordLength * kIndexRecordLength);
    for (IndexRecord record; records.Next(record);) {
        if (record.offset >= 0 && record.offset + std::int64_t{kHeaderLength} <= dataSize)
            starts.push_back(record.offset);
    }
    std::sort(starts.begin(), starts.end());
    starts.erase(std::unique(starts.begin(), starts.end()), starts.end());
    return starts;
}

const char* TextOf(const DiaryCopy& copy, const FoundEntry& entry)
{
    return copy.EntryBytes(entry) + kHeaderLength;
}

bool IsScrambled(const EntryHeader& header) { return header.scrambled == 1; }

std::uint64_t Mix(std::uint64_t hash, std::uint64_t word)
{
    hash ^= word * 0x9E3779B97F4A7C15ULL;
    return (hash << 27 | hash >> 37) * 0xC2B2AE3D27D4EB4FULL;
}

// The moment, the mood and the text as stored scrambled (a plain text is
// scrambled on the way, so a text hashes alike in either form). Four lanes of
// eight bytes each, so that no lane waits on another's multiply.
std::uint64_t IdentityHash(const DiaryCopy& copy, const FoundEntry& entry,
                           const EntryHeader& header)
{
    const std::uint64_t flip = IsScrambled(header) ? 0 : 0x0101010101010101ULL * scrambleKey;
    const char* text = TextOf(copy, entry);
    const std::size_t length = static_cast<std::size_t>(entry.textLength);
    std::uint64_t lane[4] = {static_cast<std::uint64_t>(SavedMoment(header)),
                             static_cast<std::uint32_t>(header.mood), length, 0};
    std::size_t i = 0;
    for (; i + 32 <= length; i += 32) {
        std::uint64_t words[4];
        std::memcpy(words, text + i, 32);
        for (int k = 0; k < 4; ++k)
            lane[k] = Mix(lane[k], words[k] ^ flip);
    }
    std::uint64_t hash = Mix(Mix(Mix(lane[0], lane[1]), lane[2]), lane[3]);
    for (; i + 8 <= length; i += 8) {
        std::uint64_t word;
        std::memcpy(&word, text + i, 8);
        hash = Mix(hash, word ^ flip);
    }
    std::uint64_t tail = 0;
    std::memcpy(&tail, text + i, length - i);
    const std::uint64_t tailFlip = length - i == 0 ? 0 : flip >> (8 * (8 - (length - i)));
    return Mix(hash, tail ^ tailFlip);
}

// The entries kept so far by their hash: open addressing, sized once for them all.
class SeenEntries {
public:
    explicit SeenEntries(std::size_t most)
    {
        std::size_t size = 16;
        while (size < most * 2)
            size *= 2;
        slots.assign(size, Slot{0, {kEmpty, 0}});
    }
    // The table is far larger than the caches: each lookup's slot is asked
    // for ahead of it, while the ones before it are looked at.
    void FetchAhead(std::uint64_t hash) const
    {
        __builtin_prefetch(&slots[hash & (slots.size() - 1)]);
    }
    // Whether an entry the same as `ref` is there; adds `ref` when not.
    template <class Same>
    bool FindOrAdd(std::uint64_t hash, EntryRef ref, Same same)
    {
        for (std::size_t at = hash & (slots.size() - 1);; at = (at + 1) & (slots.size() - 1)) {
            Slot& slot = slots[at];
            if (slot.ref.copy == kEmpty) {
                slot = {hash, ref};
                return false;
            }
            if (slot.hash == hash && same(slot.ref))
                return true;
        }
    }

private:
    static constexpr std::uint32_t kEmpty = 0xFFFFFFFF;
    struct Slot {
        std::uint64_t hash;
        EntryRef ref;
    };
    std::vector<Slot> slots;
};

// Entries stored byte for byte alike (header and text) are the same entry.
bool SameBytes(const DiaryCopy& a, const FoundEntry& entryA, const DiaryCopy& b,
               const FoundEntry& entryB)
{
    return entryA.textLength == entryB.textLength &&
           std::memcmp(a.EntryBytes(entryA), b.EntryBytes(entryB),
                       static_cast<std::size_t>(kHeaderLength + entryA.textLength)) == 0;
}

// How many of the copy's first entries are the first copy's, byte for byte:
// copies of one diary share all they held before they went apart.
std::size_t SharedStart(const DiaryCopy& first, const DiaryCopy& copy)
{
    const std::size_t most = std::min(first.entries.size(), copy.entries.size());
    std::size_t shared = 0;
    while (shared < most && SameBytes(first, first.entries[shared], copy, copy.entries[shared]))
        ++shared;
    return shared;
}

bool SameEntry(const std::vector<DiaryCopy>& copies, EntryRef a, EntryRef b)
{
    const DiaryCopy& copyA = copies[a.copy];
    const DiaryCopy& copyB = copies[b.copy];
    const FoundEntry& entryA = copyA.entries[a.entry];
    const FoundEntry& entryB = copyB.entries[b.entry];
    const EntryHeader headerA = HeaderOf(copies, a);
    const EntryHeader headerB = HeaderOf(copies, b);
    if (SavedMoment(headerA) != SavedMoment(headerB) || headerA.mood != headerB.mood ||
        entryA.textLength != entryB.textLength)
        return false;
    const char* textA = TextOf(copyA, entryA);
    const char* textB = TextOf(copyB, entryB);
    if (IsScrambled(headerA) == IsScrambled(headerB))
        return std::memcmp(textA, textB, static_cast<std::size_t>(entryA.textLength)) == 0;
    for (std::int32_t i = 0; i < entryA.textLength; ++i) {
        if ((textA[i] ^ textB[i]) != static_cast<char>(scrambleKey))
            return false;
    }
    return true;
}

}  // namespace

char* CopyBytes::FreshMemory(std::size_t size)
{
#ifdef __linux__
    // Large pages where the system hands them out on asking: each fresh page
    // of 4 KiB costs a fault and its zeroing one by one (a data file of 60 MB
    // read whole took 25 ms so, 8 ms in pages of 2 MiB), and as many again
    // to give back.
    constexpr std::size_t kLargePage = std::size_t{2} << 20;
    if (size >= kLargePage) {
        const std::size_t rounded = (size + kLargePage - 1) / kLargePage * kLargePage;
        void* memory = std::aligned_alloc(kLargePage, rounded);
        if (!memory)
            throw std::bad_alloc();
        madvise(memory, rounded, MADV_HUGEPAGE);  // only advice: small pages serve as well
        return static_cast<char*>(memory);
    }
#endif
    if (void* memory = std::malloc(size == 0 ? 1 : size))
        return static_cast<char*>(memory);
    throw std::bad_alloc();
}

CopyBytes& CopyBytes::operator=(CopyBytes&& other) noexcept
{
    if (this != &other) {
        Drop();
        held = std::move(other.held);
        used = std::exchange(other.used, 0);
        capacity = std::exchange(other.capacity, 0);
        secret = secret || other.secret;
    }
    return *this;
}

void CopyBytes::Drop()
{
    if (secret && held)
        WipeSecret(held.get(), used);
    held.reset();
    used = capacity = 0;
}

void CopyBytes::Allocate(std::size_t size)
{
    Drop();
    held = Held(FreshMemory(size));
    used = capacity = size;
}

void CopyBytes::append(const char* bytes, std::size_t size)
{
    if (used + size > capacity) {
        const std::size_t grownCapacity = std::max(2 * capacity, used + size);
        Held grown(FreshMemory(grownCapacity));
        if (used > 0)
            std::memcpy(grown.get(), held.get(), used);
        const std::size_t kept = used;
        Drop();
        held = std::move(grown);
        used = kept;
        capacity = grownCapacity;
    }
    std::memcpy(held.get() + used, bytes, size);
    used += size;
}

std::int64_t SavedMoment(const EntryHeader& header)
{
    const EntryDate& date = header.date;
    const std::int64_t year = (date.year[0] - '0') * 1000 + (date.year[1] - '0') * 100 +
                              (date.year[2] - '0') * 10 + (date.year[3] - '0');
    const std::int64_t day = (date.day[0] - '0') * 10 + (date.day[1] - '0');
    const std::int64_t month = MonthNumber(date.month);
    return ((((year * 13 + month) * 32 + day) * 24 + header.hour) * 60 + header.minute) * 61 +
           header.second;
}

EntryHeader HeaderOf(const std::vector<DiaryCopy>& copies, EntryRef ref)
{
    EntryHeader header;
    const DiaryCopy& copy = copies[ref.copy];
    std::memcpy(&header, copy.EntryBytes(copy.entries[ref.entry]), sizeof header);
    return header;
}

std::string ReadDiaryCopy(const fs::path& dataFile, const fs::path& indexFile, DiaryCopy& copy,
                          const DiaryCopy* like)
{
    const std::string name = dataFile.string();
    FileHandle data(OpenToRead(dataFile));
    if (!data)
        return CannotOpen(name.c_str());
    std::setvbuf(data.get(), nullptr, _IONBF, 0);
    const long long size = DiskFileSize(data.get());
    // Offsets in an index are 32 bits: a larger file is no diary the program wrote.
    if (size < 0 || size > INT32_MAX)
        return name + ": cannot read it (" + (size < 0 ? "no size" : "larger than 2 GiB") + ")";
    const std::string readFailed = name + ": cannot read it (it changed or a read failed)";
    // Copies of one diary share what they held before they went apart: that
    // start is compared through one block, not read into memory of its own.
    std::size_t same = 0;
    if (like && like->ownFrom == 0 && like->bytes.size() > 0) {
        const std::size_t most = std::min(static_cast<std::size_t>(size), like->bytes.size());
        CopyBytes block;
        block.Allocate(std::min<std::size_t>(most, std::size_t{1} << 20));
        while (same < most) {
            const std::size_t want = std::min(block.size(), most - same);
            if (std::fread(block.data(), 1, want, data.get()) != want)
                return readFailed;
            const char* theirs = like->bytes.data() + same;
            std::size_t at = 0;
            if (std::memcmp(block.data(), theirs, want) == 0)
                at = want;
            else
                while (block.data()[at] == theirs[at])
                    ++at;
            same += at;
            if (at < want)
                break;
        }
    }
    // Scanned through the stream: blocks just copied from the system's cache
    // are walked faster than the whole file far out of the processor's.
    if (std::fseek(data.get(), 0, SEEK_SET) != 0)
        return readFailed;
    DataScan scan = ScanDataFile(data.get(), IndexedStarts(indexFile, size));
    if (scan.readFailed || scan.fileSize != size)
        return readFailed;
    copy.entries = std::move(scan.entries);
    // An entry that reaches past the common start is read whole from here.
    std::int64_t ownFrom = static_cast<std::int64_t>(same);
    for (const FoundEntry& entry : copy.entries) {
        if (entry.offset + kHeaderLength + entry.textLength > ownFrom) {
            ownFrom = std::min(ownFrom, entry.offset);
            break;
        }
    }
    copy.shared = ownFrom > 0 ? like->bytes.data() : nullptr;
    copy.ownFrom = ownFrom;
    copy.bytes.Allocate(static_cast<std::size_t>(size - ownFrom));
    if (copy.bytes.size() > 0 &&
        (std::fseek(data.get(), static_cast<std::int32_t>(ownFrom), SEEK_SET) != 0 ||
         std::fread(copy.bytes.data(), 1, copy.bytes.size(), data.get()) != copy.bytes.size()))
        return readFailed;
    return {};
}

bool LooksSealed(const fs::path& dataFile)
{
    unsigned char head[kSealedDataHeaderBytes] = {};
    std::size_t size = 0;
    if (FileHandle data{OpenToRead(dataFile)})
        size = std::fread(head, 1, sizeof head, data.get());
    std::error_code error;
    SealedDiary probe;
    probe.Recognise(head, size, fs::exists(dataFile.parent_path() / kKeyFileName, error));
    return probe.IsSealed();
}

std::string ReadSealedDiaryCopy(const fs::path& dataFile, const DiaryKey& key, DiaryCopy& copy)
{
    const std::string name = dataFile.string();
    copy.bytes.HoldSecrets();
    std::string file;
    {
        FileHandle data(OpenToRead(dataFile));
        if (!data)
            return CannotOpen(name.c_str());
        std::setvbuf(data.get(), nullptr, _IONBF, 0);
        const long long size = DiskFileSize(data.get());
        if (size < 0 || size > INT32_MAX)
            return name + ": cannot read it (" + (size < 0 ? "no size" : "larger than 2 GiB") + ")";
        file.resize(static_cast<std::size_t>(size));
        if (size > 0 && std::fread(&file[0], 1, file.size(), data.get()) != file.size())
            return name + ": cannot read it (" + std::strerror(errno) + ")";
    }
    const auto* bytes = reinterpret_cast<const unsigned char*>(file.data());
    unsigned char id[kDiaryIdBytes] = {};
    if (file.empty())
        return {};  // a sealed diary with no entries yet
    if (!ReadSealedDataHeader(bytes, file.size(), id))
        return name + ": not a sealed diary's data file (its header is damaged, or it is plain)";
    if (std::memcmp(id, key.Id(), sizeof id) != 0)
        return name +
               ": sealed under another key than this diary's: merge takes copies sealed "
               "under the same passphrase only";
    EntrySealer sealer(key);
    if (!sealer.Ready())
        return name + ": cannot open its entries (the cipher did not start)";
    const std::string magic(kSealedEntryMagic, sizeof kSealedEntryMagic);
    CopyBytes content;  // one frame opened at a time
    content.HoldSecrets();
    for (std::size_t at = kSealedDataHeaderBytes; at < file.size();) {
        const FramePrefix prefix = ReadFramePrefix(bytes + at, file.size() - at);
        long length = -1;
        if (prefix.valid && prefix.frameLength <= file.size() - at) {
            if (content.size() < prefix.frameLength)
                content.Allocate(prefix.frameLength);
            length = sealer.Open(prefix.ordinal, at, bytes + at, prefix.frameLength,
                                 reinterpret_cast<unsigned char*>(content.data()));
        }
        EntryHeader header{};
        if (length >= kHeaderLength)
            std::memcpy(&header, content.data(), sizeof header);
        if (length < kHeaderLength || header.textLength != length - kHeaderLength ||
            header.scrambled != 0 || !IsPlausibleHeader(header, 0, length)) {
            // A whole frame that does not open is counted; a cut-off save's bytes are not.
            if (length >= 0 || (prefix.valid && prefix.frameLength <= file.size() - at))
                ++copy.unopened;
            const std::size_t next = file.find(magic, at + 1);
            at = next == std::string::npos ? file.size() : next;
            continue;
        }
        copy.entries.push_back({static_cast<std::int64_t>(copy.bytes.size()), header.date,
                                header.textLength, header.mood});
        copy.bytes.append(content.data(), static_cast<std::size_t>(length));
        at += prefix.frameLength;
    }
    return {};
}

MergePlan PlanMerge(const std::vector<DiaryCopy>& copies)
{
    MergePlan plan;
    plan.taken.assign(copies.size(), 0);
    plan.doubled.assign(copies.size(), 0);
    // A copy's shared start is the first copy's entries again: each is a
    // duplicate of an entry that copy gave, found without the table.
    std::vector<std::size_t> shared(copies.size(), 0);
    std::size_t all = 0;
    for (std::uint32_t c = 0; c < copies.size(); ++c) {
        if (c > 0)
            shared[c] = SharedStart(copies[0], copies[c]);
        all += copies[c].entries.size() - shared[c];
    }
    SeenEntries seen(all);
    struct Kept {
        EntryRef ref;
        std::int64_t moment;
    };
    std::vector<std::vector<Kept>> kept(copies.size());
    std::vector<std::uint64_t> hashes;
    std::vector<std::int64_t> moments;
    constexpr std::size_t kAhead = 16;
    for (std::uint32_t c = 0; c < copies.size(); ++c) {
        const DiaryCopy& copy = copies[c];
        plan.doubled[c] = static_cast<std::int64_t>(shared[c]);
        const std::size_t first = shared[c];
        const std::size_t count = copy.entries.size() - first;
        hashes.resize(count);
        moments.resize(count);
        for (std::size_t k = 0; k < count; ++k) {
            const EntryHeader header = HeaderOf(copies, {c, static_cast<std::uint32_t>(first + k)});
            hashes[k] = IdentityHash(copy, copy.entries[first + k], header);
            moments[k] = SavedMoment(header);
        }
        kept[c].reserve(count);
        for (std::size_t k = 0; k < count; ++k) {
            if (k + kAhead < count)
                seen.FetchAhead(hashes[k + kAhead]);
            const EntryRef ref{c, static_cast<std::uint32_t>(first + k)};
            if (seen.FindOrAdd(hashes[k], ref,
                               [&](EntryRef earlier) { return SameEntry(copies, earlier, ref); })) {
                ++plan.doubled[c];
                continue;
            }
            kept[c].push_back({ref, moments[k]});
            ++plan.taken[c];
        }
    }
    // Each copy's next kept entry; the earliest goes next, an earlier copy's on a tie.
    std::vector<std::size_t> next(copies.size(), 0);
    std::size_t total = 0;
    for (const std::vector<Kept>& list : kept)
        total += list.size();
    plan.order.reserve(total);
    while (plan.order.size() < total) {
        std::size_t best = copies.size();
        for (std::size_t c = 0; c < copies.size(); ++c) {
            if (next[c] < kept[c].size() &&
                (best == copies.size() || kept[c][next[c]].moment < kept[best][next[best]].moment))
                best = c;
        }
        plan.order.push_back(kept[best][next[best]++].ref);
    }
    return plan;
}

// The copies of one diary that a merge brings together: each data file read
// (what a copy shares with the first from its start held once) and its entries
// found by their own headers (no index is trusted), and the plan that keeps
// each entry once, in the order of their saved moments.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "sealed/diary_key.h"
#include "tool/inspect/diary_scan.h"

// A copy's bytes, held without being filled first: a data file of 60 MB read
// whole costs a sixth more when its memory is zeroed before the read
// overwrites it. Bytes that hold opened (unsealed) texts are wiped before
// their memory is given back, on every path: growing, refilling, dropping.
class CopyBytes {
public:
    CopyBytes() = default;
    ~CopyBytes() { Drop(); }
    CopyBytes(CopyBytes&& other) noexcept { *this = std::move(other); }
    CopyBytes& operator=(CopyBytes&& other) noexcept;

    const char* data() const { return held.get(); }
    char* data() { return held.get(); }
    std::size_t size() const { return used; }
    // From now on the bytes are opened texts: wiped before they are let go.
    void HoldSecrets() { secret = true; }
    // Room for `size` bytes of no content yet, what was held dropped.
    void Allocate(std::size_t size);
    void append(const char* bytes, std::size_t size);

private:
    struct Release {
        void operator()(char* bytes) const { std::free(bytes); }
    };
    using Held = std::unique_ptr<char[], Release>;
    static char* FreshMemory(std::size_t size);
    void Drop();
    Held held;
    std::size_t used = 0;
    std::size_t capacity = 0;
    bool secret = false;
};

struct DiaryCopy {
    std::string label;  // the name the user knows it by
    // The data file from `ownFrom` on (the bytes before are `shared`'s, the
    // same copy's first copy read already); of a sealed one, its opened
    // entries one after the other (header and text, the text not scrambled).
    CopyBytes bytes;
    const char* shared = nullptr;
    std::int64_t ownFrom = 0;
    // Where the stored bytes of `entry` (header, then text) are held.
    const char* EntryBytes(const FoundEntry& entry) const
    {
        return entry.offset < ownFrom ? shared + entry.offset
                                      : bytes.data() + (entry.offset - ownFrom);
    }
    std::vector<FoundEntry> entries;  // in file order
    std::int64_t unopened = 0;        // a sealed copy's frames whole but not opening
};

// Reads `dataFile` and finds its entries; `indexFile`, when there is one,
// only tells the scan where entries start. With `like` (a plain copy read
// whole), the bytes the file starts with in common with it are compared, not
// kept again. Answers an empty text or why not.
std::string ReadDiaryCopy(const std::filesystem::path& dataFile,
                          const std::filesystem::path& indexFile, DiaryCopy& copy,
                          const DiaryCopy* like = nullptr);

// Whether the data file starts as a sealed one's, or a key file lies beside it.
bool LooksSealed(const std::filesystem::path& dataFile);

// Reads the sealed `dataFile` whole and opens its frames with `key`, each
// found by its own prefix at its own offset (no index is trusted; a frame cut
// short at the end is no entry). Answers an empty text or why not: a copy
// sealed under another key is refused whole.
std::string ReadSealedDiaryCopy(const std::filesystem::path& dataFile, const DiaryKey& key,
                                DiaryCopy& copy);

struct EntryRef {
    std::uint32_t copy;
    std::uint32_t entry;
};

struct MergePlan {
    std::vector<EntryRef> order;        // the merged diary, entry by entry
    std::vector<std::int64_t> taken;    // per copy: entries that were in no earlier copy
    std::vector<std::int64_t> doubled;  // per copy: entries left out as an earlier one's
};

// An entry is the same entry when its saved moment, mood and text are the
// same; the first copy that holds it gives it. The kept entries of every copy
// are merged by their saved moment, each copy's own order kept and, on the
// same moment, an earlier copy's entry first.
MergePlan PlanMerge(const std::vector<DiaryCopy>& copies);

// The saved moment of an entry as one number that sorts as time does.
std::int64_t SavedMoment(const EntryHeader& header);

// The header of entry `ref` as it is stored.
EntryHeader HeaderOf(const std::vector<DiaryCopy>& copies, EntryRef ref);

#include "store/entry_search.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "store/byte_operations.h"
#include "store/byte_scan.h"
#include "store/diary_store.h"

namespace {

// The wanted text in both forms an entry may be stored in. Scrambling is a
// byte-for-byte bijection, so the scrambled needle lies in the scrambled text
// exactly where the needle lies in the plain one: no entry passed over needs
// unscrambling.
class Needle {
public:
    explicit Needle(const char* wanted) : plain(wanted), scrambled(wanted)
    {
        ScrambleBytes(scrambled.data(), scrambled.size());
    }

    // As strstr finds it: a match after the text's first zero (the key byte,
    // once scrambled) does not count. The needle holds no zero, so no match
    // can span that byte.
    bool FoundIn(const char* text, std::size_t size, bool isScrambled) const
    {
        const std::string& form = isScrambled ? scrambled : plain;
        const std::size_t at = FindBytes(text, size, form.data(), form.size());
        if (at == kNotFound)
            return false;
        const char end = isScrambled ? static_cast<char>(scrambleKey) : '\0';
        return FindByte(text, at, end) == kNotFound;
    }

    // Going forward through a held block, the scrambled needle is looked for
    // across the block's bytes at once, not entry by entry: an entry is looked
    // at only when the first place at or after its text lies inside it.
    bool FoundIn(const TWMain::StoredEntry& entry, bool forward)
    {
        if (entry.header.scrambled != 1 || !forward || !entry.heldEnd || entry.textBytes == 0)
            return FoundIn(entry.text, entry.textBytes, entry.header.scrambled == 1);
        if (entry.heldFilling != scannedFilling || entry.text < scannedFrom ||
            entry.text > nextPlace) {
            const auto held = static_cast<std::size_t>(entry.heldEnd - entry.text);
            const std::size_t at = FindBytes(entry.text, held, scrambled.data(), scrambled.size());
            nextPlace = at == kNotFound ? entry.heldEnd : entry.text + at;
            scannedFrom = entry.text;
            scannedFilling = entry.heldFilling;
        }
        // No later place can lie inside the text if the first one does not.
        const auto before = static_cast<std::size_t>(nextPlace - entry.text);
        if (before + scrambled.size() > entry.textBytes)
            return false;
        return FindByte(entry.text, before, static_cast<char>(scrambleKey)) == kNotFound;
    }

    // The text a plain step left loaded (a record that points at no entry keeps the one before).
    bool FoundInLoadedText() const
    {
        const auto length = static_cast<std::size_t>(
            std::clamp<std::int32_t>(theDiary.loadedTextBytes, 0, kMaxReadText));
        const std::size_t size = entryText[length] == '\0' ? length : std::strlen(entryText);
        return FoundIn(entryText, size, false);
    }

private:
    std::string plain;
    std::string scrambled;
    // The first place of the scrambled needle at or after scannedFrom in the
    // held bytes of that filling of the block (their end when there is none).
    std::uint64_t scannedFilling = 0;
    const char* scannedFrom = nullptr;
    const char* nextPlace = nullptr;
};

}  // namespace

int SearchEntries(const char* wanted, SearchDirection direction)
{
    const bool forward = direction == SearchDirection::Forward;
    Needle needle(wanted);
    TWMain::StoredEntry entry{};
    for (;;) {
        const TWMain::FindOutcome step = theDiary.FindStep(forward, entry);
        if (step == TWMain::FindOutcome::DiaryEnd)
            return 1;
        const bool found = step == TWMain::FindOutcome::Found ? needle.FoundIn(entry, forward)
                                                              : needle.FoundInLoadedText();
        if (found) {
            theDiary.LoadFoundEntry();
            return 0;
        }
    }
}

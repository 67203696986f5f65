// Every entry the program shows, as a walk with First and Next loads it: what
// repair promises to keep, byte for byte.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The header and text bytes the store loaded for one record, and where the
// record pointed.
struct ShownEntry {
    std::int32_t offset;
    std::string header;
    std::string text;
    bool operator==(const ShownEntry& other) const
    {
        return offset == other.offset && header == other.header && text == other.text;
    }
};

// Walks theDiary from First over every record for which it shows bytes of its
// data file (of `dataSize` bytes): records that point nowhere load nothing.
std::vector<ShownEntry> WalkShownEntries(std::int64_t dataSize);

// Whether `before` appears in `after` in its order, each entry byte for byte
// (others may stand between); otherwise `missing` tells the first one lost.
bool KeepsInOrder(const std::vector<ShownEntry>& before, const std::vector<ShownEntry>& after,
                  std::string& missing);

#include "tests/tool/own_entry_rule.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <set>

#include "store/diary_format.h"
#include "tool/inspect/diary_scan.h"

std::vector<ShownEntry> WithAnEntryOfTheirOwn(const std::vector<ShownEntry>& shown,
                                              const std::string& dataFile)
{
    std::vector<std::int32_t> starts;
    for (const ShownEntry& entry : shown)
        starts.push_back(entry.offset);
    std::sort(starts.begin(), starts.end());
    starts.erase(std::unique(starts.begin(), starts.end()), starts.end());
    std::FILE* file = std::fopen(dataFile.c_str(), "rb");
    if (!file)
        return shown;
    std::setvbuf(file, nullptr, _IONBF, 0);
    const DataScan scan = ScanDataFile(file, starts);

    std::vector<ShownEntry> own;
    std::set<std::int32_t> seen;
    for (const ShownEntry& entry : shown) {
        if (!seen.insert(entry.offset).second)
            continue;
        if (!scan.EntryAt(entry.offset)) {
            EntryHeader header{};
            const bool read = std::fseek(file, entry.offset, SEEK_SET) == 0 &&
                              std::fread(&header, sizeof header, 1, file) == 1;
            const bool mark = read && HasEntryMagic(header.magic);
            const bool date = read && IsEntryDate(header.date);
            bool inside = false;
            for (const FoundEntry& whole : scan.entries)
                inside = inside || (whole.offset < entry.offset && entry.offset < whole.End());
            if ((!mark && !date) || (mark != date && inside))
                continue;
        }
        own.push_back(entry);
    }
    std::fclose(file);
    return own;
}

#include "store/diary_swap.h"

#include <cstdio>
#include <cstring>

#include "sealed/sealed_format.h"
#include "store/diary_format.h"
#include "store/system_seams.h"
#include "store/write_beside.h"

namespace {

constexpr const char* kFirstLine = "Tarnwell swap 1";
// Only the diary's own files ever take part: a swap file names nothing else.
const char* const kSwappable[] = {kDataFile, kIndexFile, kKeyFileName};

bool IsSwappable(const std::string& name)
{
    for (const char* known : kSwappable) {
        if (name == known)
            return true;
    }
    return false;
}

bool Exists(const std::string& name)
{
    std::FILE* file = OpenDiskFile(name.c_str(), "rb");
    if (file)
        std::fclose(file);
    return file != nullptr;
}

// The swap file's lines after its first: "replace NAME" and "remove NAME".
bool ReadSwapFile(std::vector<std::string>& replaced, std::vector<std::string>& removed)
{
    std::FILE* file = OpenDiskFile(kSwapFileName, "rb");
    if (!file)
        return false;
    char bytes[512];
    const std::size_t size = std::fread(bytes, 1, sizeof bytes, file);
    std::fclose(file);
    const std::string text(bytes, size);
    std::size_t at = 0;
    bool first = true;
    while (at < text.size()) {
        const std::size_t end = text.find('\n', at);
        if (end == std::string::npos)
            return false;  // cut short: never written whole by us
        const std::string line = text.substr(at, end - at);
        at = end + 1;
        if (first) {
            if (line != kFirstLine)
                return false;
            first = false;
        } else if (line.rfind("replace ", 0) == 0 && IsSwappable(line.substr(8))) {
            replaced.push_back(line.substr(8));
        } else if (line.rfind("remove ", 0) == 0 && IsSwappable(line.substr(7))) {
            removed.push_back(line.substr(7));
        } else {
            return false;
        }
    }
    return !first;
}

}  // namespace

std::string SwapNewName(const char* name) { return std::string(name) + ".NEW"; }

bool CommitDiarySwap(const std::vector<std::string>& replaced,
                     const std::vector<std::string>& removed)
{
    std::string text = std::string(kFirstLine) + "\n";
    for (const std::string& name : replaced)
        text += "replace " + name + "\n";
    for (const std::string& name : removed)
        text += "remove " + name + "\n";
    return WriteBesideAndReplace(kSwapFileName,
                                 [&](std::FILE* file) {
                                     return std::fwrite(text.data(), 1, text.size(), file) ==
                                            text.size();
                                 })
        .Succeeded();
}

bool DiarySwapPending() { return Exists(kSwapFileName); }

bool FinishDiarySwap()
{
    std::vector<std::string> replaced, removed;
    if (!ReadSwapFile(replaced, removed))
        return false;
    for (const std::string& name : replaced) {
        // Gone already: an earlier finish moved it and was cut off after.
        const std::string from = SwapNewName(name.c_str());
        if (Exists(from) && !ReplaceDiskFile(from.c_str(), name.c_str()))
            return false;
    }
    for (const std::string& name : removed) {
        if (Exists(name) && !RemoveDiskFile(name.c_str()))
            return false;
    }
    return FlushDiskFolder(kSwapFileName) && RemoveDiskFile(kSwapFileName) &&
           FlushDiskFolder(kSwapFileName);
}

void RemoveUncommittedSwapFiles()
{
    if (DiarySwapPending())
        return;
    for (const char* name : kSwappable) {
        const std::string leftover = SwapNewName(name);
        if (Exists(leftover))
            RemoveDiskFile(leftover.c_str());
    }
}

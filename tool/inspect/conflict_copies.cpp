#include "tool/inspect/conflict_copies.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <system_error>

#include "tool/inspect/diary_scan.h"

namespace {

std::string Upper(std::string text)
{
    for (char& c : text)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

bool StartsWith(const std::string& text, const std::string& start)
{
    return text.compare(0, start.size(), start) == 0;
}

bool EndsWith(const std::string& text, const std::string& end)
{
    return text.size() >= end.size() &&
           text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// TARNWLE or TARNWLI, then anything, then .DAT: a sync service's renaming keeps
// the start and the extension. The diary's own names, its backups (.BAK) and
// new files (.tmp) are not copies.
bool IsCopyOfADiaryFile(const std::string& name)
{
    const std::string upper = Upper(name);
    return (StartsWith(upper, "TARNWLE") || StartsWith(upper, "TARNWLI")) &&
           EndsWith(upper, ".DAT") && upper != kDataFile && upper != kIndexFile;
}

}  // namespace

std::vector<std::string> ConflictCopies()
{
    std::vector<std::string> copies;
    std::error_code error;
    for (std::filesystem::directory_iterator entry(".", error), end; !error && entry != end;
         entry.increment(error)) {
        const std::string name = entry->path().filename().string();
        std::error_code typeError;
        if (IsCopyOfADiaryFile(name) && entry->is_regular_file(typeError))
            copies.push_back(name);
    }
    std::sort(copies.begin(), copies.end());
    return copies;
}

std::string ConflictCopyProblem(const std::string& name)
{
    const char* original = StartsWith(Upper(name), "TARNWLE") ? kDataFile : kIndexFile;
    return name + ": a second copy of " + original +
           " beside it (a synced folder's conflict copy?): the entries only it holds are not in "
           "the diary";
}

#include "tool/inspect/conflict_copies.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <system_error>

#include "store/diary_format.h"

namespace {

std::string Upper(std::string text)
{
    for (char& c : text)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

bool EndsWith(const std::string& text, const std::string& end)
{
    return text.size() >= end.size() &&
           text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// The base name before the extension, and the extension, of a diary file name.
bool IsCopyOf(const std::string& upper, const std::string& fileName)
{
    const std::size_t dot = fileName.rfind('.');
    const std::string base = fileName.substr(0, dot);
    const std::string extension = fileName.substr(dot);
    return upper != fileName && EndsWith(upper, extension) && upper.find(base) != std::string::npos;
}

}  // namespace

CopiedFile ConflictCopyOf(const std::string& name)
{
    const std::string upper = Upper(name);
    // A line break in a name is no service's and would break the lists that name copies.
    if (upper.find_first_of("\r\n") != std::string::npos)
        return CopiedFile::None;
    if (IsCopyOf(upper, kDataFile))
        return CopiedFile::Data;
    if (IsCopyOf(upper, kIndexFile))
        return CopiedFile::Index;
    if (IsCopyOf(upper, kSettingsFileName))
        return CopiedFile::Settings;
    return CopiedFile::None;
}

const char* CopiedFileName(CopiedFile kind)
{
    switch (kind) {
    case CopiedFile::Data:
        return kDataFile;
    case CopiedFile::Index:
        return kIndexFile;
    case CopiedFile::Settings:
        return kSettingsFileName;
    case CopiedFile::None:
        break;
    }
    return "";
}

std::vector<std::filesystem::path> ConflictCopies(const std::filesystem::path& folder)
{
    std::vector<std::filesystem::path> copies;
    std::error_code error;
    for (std::filesystem::directory_iterator entry(folder, error), end; !error && entry != end;
         entry.increment(error)) {
        const std::string name = entry->path().filename().string();
        std::error_code typeError;
        if (ConflictCopyOf(name) != CopiedFile::None && entry->is_regular_file(typeError) &&
            !entry->is_symlink(typeError))
            copies.push_back(entry->path().filename());
    }
    std::sort(copies.begin(), copies.end());
    return copies;
}

std::string ConflictCopyProblem(const std::string& name)
{
    const CopiedFile kind = ConflictCopyOf(name);
    const std::string what = kind == CopiedFile::Settings
                                 ? "the settings only it holds are not the diary's"
                                 : "the entries only it holds are not in the diary";
    return name + ": a second copy of " + CopiedFileName(kind) +
           " beside it (a synced folder's conflict copy?): " + what +
           "; run \"merge\" to bring it in";
}

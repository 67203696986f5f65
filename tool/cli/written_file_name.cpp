#include "tool/cli/written_file_name.h"

#include <filesystem>
#include <string>

#include "store/diary_format.h"

namespace {

std::string Upper(std::string text)
{
    for (char& c : text)
        c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
    return text;
}

}  // namespace

CLI::Validator NotADiaryFile()
{
    return CLI::Validator(
        [](std::string& value) {
            // Windows does not tell tarnwle.dat from TARNWLE.DAT.
            const std::string name = Upper(std::filesystem::path(value).filename().string());
            for (const char* diaryFile : {kDataFile, kIndexFile, kSettingsFileName}) {
                if (name == diaryFile)
                    return "\"" + value + "\" is a diary's own file; the tool never writes over it";
            }
            return std::string();
        },
        "");
}

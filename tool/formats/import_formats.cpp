#include "tool/formats/import_source.h"

const std::vector<ImportFormat>& ImportFormats()
{
    static const std::vector<ImportFormat> formats = {
        {"dayone", ReadDayOne, "Day One's JSON export: the .zip or one .json"},
        {"jrnl", ReadJrnl, "a jrnl journal: the text file or its JSON export"},
        {"daylio", ReadDaylio, "Daylio's CSV export"},
        {"markdown", ReadMarkdownFolder, "a folder as \"export --format markdown-folder\" writes"},
    };
    return formats;
}

const ImportFormat* FindImportFormat(const std::string& name)
{
    for (const ImportFormat& format : ImportFormats()) {
        if (name == format.name)
            return &format;
    }
    return nullptr;
}

#include "tool/formats/diary_export.h"

#include <cstring>
#include <nlohmann/json.hpp>

#include "store/text_export.h"
#include "tool/entries/entry_fields.h"
#include "tool/formats/export_other_programs.h"
#include "tool/files/file_replace.h"
#include "tool/formats/markdown_text.h"
#include "tool/text/mood_text.h"

namespace {

bool Put(std::FILE* out, const std::string& text)
{
    return text.empty() || std::fwrite(text.data(), 1, text.size(), out) == text.size();
}

std::string DayHeading(const EntryDate& date)
{
    return "## " + std::string(date.weekday) + ", " + date.month + " " + date.day + ", " +
           date.year;
}

// The program's own export keeps its own messages and its large stream buffer.
std::string WriteTextFile(const std::string& name)
{
    if (ExportDiaryToText(name.c_str()) != ExportResult::Written)
        return name + ": cannot write the export there";
    return {};
}

}  // namespace

// RFC 4180: in quotes, with quotes doubled; line breaks stay inside the quotes.
std::string CsvField(const std::string& text)
{
    std::string field = "\"";
    for (const char c : text) {
        if (c == '"')
            field += '"';
        field += c;
    }
    return field + "\"";
}

bool WriteCsv(std::FILE* out)
{
    bool written = Put(out, "date,time,mood,text\r\n");
    ForEachEntry([&] {
        const EntryHeader& header = theDiary.currentHeader;
        written = written && Put(out, IsoDate(header.date) + "," + TimeText(header) + "," +
                                          std::to_string(header.mood) + "," +
                                          CsvField(LoadedTextUtf8()) + "\r\n");
    });
    return written && DiaryReadFailure().empty();
}

bool WriteJson(std::FILE* out)
{
    bool written = Put(out, "[");
    bool first = true;
    ForEachEntry([&] {
        const EntryHeader& header = theDiary.currentHeader;
        const Mood mood = header.mood;  // a packed field cannot be bound by reference
        const nlohmann::ordered_json entry = {{"date", IsoDate(header.date)},
                                              {"time", TimeText(header)},
                                              {"mood", mood},
                                              {"text", LoadedTextUtf8()}};
        written = written && Put(out, (first ? "\n  " : ",\n  ") + entry.dump());
        first = false;
    });
    return written && DiaryReadFailure().empty() && Put(out, first ? "]\n" : "\n]\n");
}

bool WriteMarkdown(std::FILE* out)
{
    bool written = Put(out, "# Diary\n");
    std::string day;
    ForEachEntry([&] {
        const EntryHeader& header = theDiary.currentHeader;
        const std::string heading = DayHeading(header.date);
        std::string block;
        if (heading != day)
            block += "\n" + heading + "\n";
        day = heading;
        block += "\n**" + TimeText(header) + "**, " + MoodWord(header.mood) + "\n";
        const std::string paragraph = MarkdownParagraph(LoadedTextUtf8());
        if (!paragraph.empty())
            block += "\n" + paragraph + "\n";
        written = written && Put(out, block);
    });
    return written && DiaryReadFailure().empty();
}

const std::vector<ExportFormat>& ExportFormats()
{
    static const std::vector<ExportFormat> formats = {
        {"text", WriteDiaryText, WriteTextFile, "the program's own TARNWL.TXT, byte for byte",
         TextEncoding::Windows1252},
        {"csv", WriteCsv, nullptr, "UTF-8"},
        {"json", WriteJson, nullptr, "UTF-8"},
        {"markdown", WriteMarkdown, nullptr, "UTF-8"},
        {"dayone", nullptr, WriteDayOneZip, "Day One's zip of Journal.json (needs --output)"},
        {"jrnl", WriteJrnl, nullptr, "jrnl's text journal"},
        {"daylio", WriteDaylio, nullptr, "Daylio's CSV"},
        {"markdown-folder", nullptr, WriteMarkdownFolder,
         "a folder of days, FOLDER/YYYY/MM/YYYY-MM-DD.md (needs --output FOLDER)"},
    };
    return formats;
}

const ExportFormat* FindExportFormat(const std::string& name)
{
    for (const ExportFormat& format : ExportFormats()) {
        if (name == format.name)
            return &format;
    }
    return nullptr;
}

std::string ExportFormatsHelp()
{
    std::string help;
    const std::vector<ExportFormat>& formats = ExportFormats();
    for (std::size_t i = 0; i < formats.size(); ++i) {
        help += formats[i].name;
        const bool lastOfGroup =
            i + 1 == formats.size() || std::strcmp(formats[i].help, formats[i + 1].help) != 0;
        help += lastOfGroup ? std::string(": ") + formats[i].help : ", ";
        if (lastOfGroup && i + 1 < formats.size())
            help += "; ";
    }
    return help;
}

namespace {

// What failed first: a write cannot have succeeded with an entry left out.
std::string FirstFailure(const std::string& failure)
{
    if (const std::string readFailure = DiaryReadFailure();
        !failure.empty() && !readFailure.empty())
        return readFailure;
    return failure;
}

}  // namespace

std::string ExportDiary(const ExportFormat& format, const std::string& outputFile)
{
    return FirstFailure(format.writeFile ? format.writeFile(outputFile)
                                         : WriteReplacing(outputFile, format.write));
}

std::string ExportDiaryTo(const ExportFormat& format, std::FILE* out, const std::string& outName)
{
    if (!format.write(out) || std::fflush(out) != 0)
        return FirstFailure(outName + ": cannot write to it");
    return {};
}

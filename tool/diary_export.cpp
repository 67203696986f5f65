#include "tool/diary_export.h"

#include <cstring>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <random>
#include <system_error>
#include <vector>

#include "store/text_export.h"
#include "tool/entry_fields.h"
#include "tool/file_replace.h"

namespace {

bool Put(std::FILE* out, const std::string& text)
{
    return text.empty() || std::fwrite(text.data(), 1, text.size(), out) == text.size();
}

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

// Characters Markdown would take as markup are escaped; line breaks inside a
// paragraph become hard breaks, empty lines still part paragraphs.
std::string MarkdownParagraph(const std::string& text)
{
    std::string paragraph;
    bool lineStart = true;
    bool digitsSoFar = true;  // a line of digits and then "." or ")" would start a list
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
            continue;
        if (c == '\n' || c == '\r') {
            const bool moreOnNextLine =
                i + 1 < text.size() && text[i + 1] != '\r' && text[i + 1] != '\n';
            if (!lineStart && moreOnNextLine)
                paragraph += "\\";
            paragraph += '\n';
            lineStart = digitsSoFar = true;
            continue;
        }
        const bool listMark = (lineStart && (c == '-' || c == '+' || c == '=')) ||
                              (digitsSoFar && !lineStart && (c == '.' || c == ')'));
        if ((c != '\0' && std::strchr("\\`*_[]<>#|~!", c)) || listMark)
            paragraph += '\\';
        paragraph += c;
        digitsSoFar = digitsSoFar && c >= '0' && c <= '9';
        lineStart = false;
    }
    while (!paragraph.empty() && paragraph.back() == '\n')
        paragraph.pop_back();
    return paragraph;
}

std::string DayHeading(const EntryDate& date)
{
    return "## " + std::string(date.weekday) + ", " + date.month + " " + date.day + ", " +
           date.year;
}

// The program's own export is written to a file; standard output gets a copy.
std::string CopyTextExportTo(std::FILE* out)
{
    std::random_device seed;
    const auto temporary = std::filesystem::temp_directory_path() /
                           ("tarnwell-export-" + std::to_string(seed()) + ".txt");
    const std::string name = temporary.string();
    const ExportResult result = ExportDiaryToText(name.c_str());
    std::string failure;
    if (result != ExportResult::Written) {
        failure = name + ": cannot write the export there";
    } else if (std::FILE* in = std::fopen(name.c_str(), "rb")) {
        std::vector<char> block(std::size_t{1} << 16);
        std::size_t got;
        while ((got = std::fread(block.data(), 1, block.size(), in)) > 0) {
            if (std::fwrite(block.data(), 1, got, out) != got) {
                failure = "standard output: cannot write to it";
                break;
            }
        }
        std::fclose(in);
    } else {
        failure = name + ": cannot read the export back";
    }
    std::error_code ignored;
    std::filesystem::remove(temporary, ignored);
    if (failure.empty() && std::fflush(out) != 0)
        failure = "standard output: cannot write to it";
    return failure;
}

}  // namespace

bool WriteCsv(std::FILE* out)
{
    bool written = Put(out, "date,time,mood,text\r\n");
    ForEachEntry([&] {
        const EntryHeader& header = theDiary.currentHeader;
        written = written && Put(out, IsoDate(header.date) + "," + TimeText(header) + "," +
                                          std::to_string(header.mood) + "," +
                                          CsvField(LoadedTextUtf8()) + "\r\n");
    });
    return written;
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
    return written && Put(out, first ? "]\n" : "\n]\n");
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
    return written;
}

std::string ExportDiary(ExportFormat format, const std::string& outputFile)
{
    if (format == ExportFormat::Text) {
        if (outputFile.empty())
            return CopyTextExportTo(stdout);
        if (ExportDiaryToText(outputFile.c_str()) != ExportResult::Written)
            return outputFile + ": cannot write the export there";
        return {};
    }
    auto write = [format](std::FILE* out) {
        switch (format) {
        case ExportFormat::Csv:
            return WriteCsv(out);
        case ExportFormat::Json:
            return WriteJson(out);
        default:
            return WriteMarkdown(out);
        }
    };
    if (outputFile.empty()) {
        if (!write(stdout) || std::fflush(stdout) != 0)
            return "standard output: cannot write to it";
        return {};
    }
    return WriteReplacing(outputFile, write);
}

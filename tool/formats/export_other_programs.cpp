#include "tool/formats/export_other_programs.h"

#include <cinttypes>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <nlohmann/json.hpp>
#include <random>
#include <system_error>
#include <vector>

#include "store/system_seams.h"
#include "tool/time/civil_time.h"
#include "tool/formats/diary_export.h"
#include "tool/entries/entry_fields.h"
#include "tool/files/file_replace.h"
#include "tool/formats/import_text.h"
#include "tool/time/time_zones.h"
#include "tool/archive/zip_archive.h"
#include "tool/text/iso_date.h"
#include "tool/text/mood_text.h"

namespace {

bool Put(std::FILE* out, const std::string& text)
{
    return text.empty() || std::fwrite(text.data(), 1, text.size(), out) == text.size();
}

// A damaged header's texts as far as they are numbers: the entry is still written.
LocalStamp LoadedStamp()
{
    const EntryHeader& header = theDiary.currentHeader;
    if (const std::optional<LocalStamp> stamp = StampOfHeader(header))
        return *stamp;
    LocalStamp stamp;
    stamp.year = std::atoi(header.date.year);
    stamp.month = MonthNumber(header.date.month);
    stamp.day = std::atoi(header.date.day);
    stamp.hour = header.hour;
    stamp.minute = header.minute;
    stamp.second = header.second;
    return stamp;
}

// The loaded text in UTF-8 with "\n" for every line end, as the other programs keep it.
std::string LoadedTextWithLf()
{
    const std::string text = LoadedTextUtf8();
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r') {
            out += '\n';
            if (i + 1 < text.size() && text[i + 1] == '\n')
                ++i;
        } else {
            out += text[i];
        }
    }
    return out;
}

std::string TwoDigits(int value)
{
    char text[16];
    std::snprintf(text, sizeof text, "%02d", value);
    return text;
}

std::string IsoDay(const LocalStamp& stamp)
{
    return IsoDateText(stamp.year, stamp.month, stamp.day);
}

// Stable for an entry: FNV-1a over its offset and its bytes, twice with two seeds.
std::string EntryUuid()
{
    std::string bytes(reinterpret_cast<const char*>(&theDiary.currentRecord.offset), 4);
    bytes.append(reinterpret_cast<const char*>(&theDiary.currentHeader), kHeaderLength);
    bytes.append(entryText, static_cast<std::size_t>(LoadedTextLength()));
    std::string uuid;
    for (const std::uint64_t seed : {0xcbf29ce484222325ull, 0x84222325cbf29ce4ull}) {
        std::uint64_t hash = seed;
        for (const char c : bytes)
            hash = (hash ^ static_cast<unsigned char>(c)) * 0x100000001b3ull;
        char text[24];
        std::snprintf(text, sizeof text, "%016" PRIX64, hash);
        uuid += text;
    }
    return uuid;
}

// Day One reads its text as Markdown with backslash escapes: a backslash of
// the diary's is written twice, so the import's unescaping gives it back.
std::string DayOneText(const std::string& text)
{
    std::string out;
    for (const char c : text) {
        if (c == '\\')
            out += '\\';
        out += c;
    }
    return out;
}

std::string UtcText(std::int64_t seconds)
{
    const LocalStamp utc = StampOfSeconds(seconds);
    return IsoDay(utc) + "T" + TwoDigits(utc.hour) + ":" + TwoDigits(utc.minute) + ":" +
           TwoDigits(utc.second) + "Z";
}

const char* DaylioMood(Mood mood)
{
    static const char* const kNames[5] = {"awful", "bad", "meh", "good", "rad"};
    return kNames[(mood < -2 ? -2 : mood > 2 ? 2 : mood) + 2];
}

// Daylio keeps its notes as HTML: "&" and "<" of the text are written as
// references, so that no text reads back as a tag or a character reference.
std::string DaylioNote(const std::string& text)
{
    std::string note;
    note.reserve(text.size());
    for (const char c : text) {
        if (c == '&')
            note += "&amp;";
        else if (c == '<')
            note += "&lt;";
        else if (c == '>')
            note += "&gt;";
        else
            note += c;
    }
    return note;
}

// A text line that Markdown or the import would take for a heading or an escape gets a backslash.
std::string MarkdownBody(const std::string& text)
{
    std::string body;
    for (const std::string& line : SplitLines(text)) {
        if (!line.empty() && (line[0] == '#' || line[0] == '\\'))
            body += '\\';
        body += line + "\n";
    }
    return body;
}

}  // namespace

bool WriteJrnl(std::FILE* out)
{
    bool written = true;
    ForEachEntry([&] {
        const LocalStamp stamp = LoadedStamp();
        const std::string text = LoadedTextWithLf();
        const std::size_t end = text.find('\n');
        std::string entry = "[" + IsoDay(stamp) + " " + TwoDigits(stamp.hour) + ":" +
                            TwoDigits(stamp.minute) + "] " + text.substr(0, end) + "\n";
        if (end != std::string::npos)
            entry += text.substr(end + 1) + "\n";
        entry += JrnlMoodTag(theDiary.currentHeader.mood) + "\n\n";
        written = written && Put(out, entry);
    });
    return written && DiaryReadFailure().empty();
}

bool WriteDaylio(std::FILE* out)
{
    static const char* const kMonthNames[12] = {"January",   "February", "March",    "April",
                                                "May",       "June",     "July",     "August",
                                                "September", "October",  "November", "December"};
    static const char* const kWeekdayNames[7] = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                                 "Thursday", "Friday", "Saturday"};
    std::vector<std::string> rows;
    ForEachEntry([&] {
        const LocalStamp stamp = LoadedStamp();
        const bool real = IsRealDate(stamp.year, stamp.month, stamp.day);
        const std::string date =
            real ? std::string(kMonthNames[stamp.month - 1]) + " " + std::to_string(stamp.day) : "";
        const std::string weekday =
            real ? kWeekdayNames[WeekdayOf(stamp.year, stamp.month, stamp.day)] : "";
        rows.push_back(IsoDay(stamp) + "," + CsvField(date) + "," + weekday + "," +
                       TwoDigits(stamp.hour) + ":" + TwoDigits(stamp.minute) + "," +
                       DaylioMood(theDiary.currentHeader.mood) + ",\"\",\"\"," +
                       CsvField(DaylioNote(LoadedTextWithLf())) + "\r\n");
    });
    bool written = DiaryReadFailure().empty() &&
                   Put(out, "full_date,date,weekday,time,mood,activities,note_title,note\r\n");
    for (auto row = rows.rbegin(); row != rows.rend() && written; ++row)
        written = Put(out, *row);
    return written;
}

std::string WriteDayOneZip(const std::string& name)
{
    return WriteReplacing(name, [](std::FILE* out) {
        ZipWriter zip(out);
        bool written = zip.BeginMember("Journal.json");
        const std::string start =
            "{\n  \"metadata\" : {\n    \"version\" : \"1.0\"\n  },\n  "
            "\"entries\" : [";
        written = written && zip.Write(start.data(), start.size());
        bool first = true;
        ForEachEntry([&] {
            const ZonedMoment moment = MachineMoment(LoadedStamp());
            // The tags and star an import kept as the text's last line go back to their fields.
            std::string text = LoadedTextWithLf();
            std::vector<std::string> tags;
            bool starred = false;
            const bool tagsLine = TakeTagsLine(text, tags, starred);
            // Such an entry came from a program without moods: no mood, no mood tag.
            const Mood mood = theDiary.currentHeader.mood;
            if (!(tagsLine && mood == 0))
                tags.push_back(DayOneMoodTag(mood));
            const nlohmann::ordered_json entry = {{"uuid", EntryUuid()},
                                                  {"creationDate", UtcText(moment.utcSeconds)},
                                                  {"modifiedDate", UtcText(moment.utcSeconds)},
                                                  {"timeZone", moment.zone},
                                                  {"starred", starred},
                                                  {"tags", tags},
                                                  {"text", DayOneText(text)}};
            const std::string item = (first ? "\n    " : ",\n    ") + entry.dump();
            written = written && zip.Write(item.data(), item.size());
            first = false;
        });
        const std::string end = "\n  ]\n}\n";
        written = written && zip.Write(end.data(), end.size()) && zip.EndMember() && zip.Finish();
        return written && DiaryReadFailure().empty();
    });
}

std::string WriteMarkdownFolder(const std::string& folder)
{
    std::error_code error;
    if (std::filesystem::exists(folder, error))
        return folder + ": already there; name a folder that does not exist yet";
    std::map<std::string, std::string> days;  // "2024/03/2024-03-05.md", its text
    ForEachEntry([&] {
        const LocalStamp stamp = LoadedStamp();
        const std::string day = IsoDay(stamp);
        std::string& file = days[day.substr(0, 4) + "/" + day.substr(5, 2) + "/" + day + ".md"];
        if (file.empty())
            file = "# " + day + "\n\n";
        file += "## " + TwoDigits(stamp.hour) + ":" + TwoDigits(stamp.minute) + ":" +
                TwoDigits(stamp.second) + "\nmood: " + SignedMood(theDiary.currentHeader.mood) +
                "\n\n" + MarkdownBody(LoadedTextWithLf()) + "\n";
    });
    if (std::string failure = DiaryReadFailure(); !failure.empty())
        return failure;
    // Made whole beside the target, then put in its place in one step.
    std::random_device seed;
    const std::filesystem::path temporary = folder + ".tmp-" + std::to_string(seed());
    for (const auto& day : days) {
        const std::string& text = day.second;
        const std::filesystem::path file = temporary / day.first;
        std::filesystem::create_directories(file.parent_path(), error);
        const std::string failure =
            error ? file.parent_path().string() + ": cannot make the folder"
                  : WriteReplacing(file.string(),
                                   [&dayText = text](std::FILE* out) { return Put(out, dayText); });
        if (!failure.empty()) {
            std::filesystem::remove_all(temporary, error);
            return failure;
        }
    }
    std::filesystem::create_directories(temporary, error);
    std::filesystem::rename(temporary, folder, error);
    if (error) {
        std::filesystem::remove_all(temporary, error);
        return folder + ": cannot put the folder in place";
    }
    return {};
}

// Daylio's CSV export (RFC 4180): full_date,date,weekday,time,mood,activities,
// note_title,note, newest row first; older exports lack note_title, and the
// oldest have year,date,weekday,time,mood,activities,note with dates like
// "June 22" in the app's language. Newer ones add scales. Notes are HTML.
#include <cerrno>
#include <cstring>
#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <istream>
#include <map>
#include <string>
#include <vector>

#include "tool/formats/bounded_source.h"
#include "store/file_handle.h"
#include "tool/files/file_read_buffer.h"
#include "tool/formats/html_note.h"
#include "tool/formats/import_source.h"

namespace {

// Reads one record; false at the end of the input. `line` counts the lines
// read so far, `broken` tells of a quote left open.
// A record longer than any entry can be ends the reading with `tooLong` set.
bool ReadRecord(std::istream& in, std::vector<std::string>& fields, std::size_t& line, bool& broken,
                bool& tooLong)
{
    fields.assign(1, std::string());
    bool quoted = false;
    bool any = false;
    std::size_t bytes = 0;
    int c;
    while ((c = in.get()) != EOF) {
        any = true;
        if (++bytes > kMostSourceText) {
            tooLong = true;
            return false;
        }
        const char ch = static_cast<char>(c);
        if (quoted) {
            if (ch == '"') {
                if (in.peek() == '"') {
                    in.get();
                    fields.back() += '"';
                } else {
                    quoted = false;
                }
            } else {
                if (ch == '\n')
                    ++line;
                fields.back() += ch;
            }
        } else if (ch == '"') {
            quoted = true;
        } else if (ch == ',') {
            fields.emplace_back();
        } else if (ch == '\n') {
            ++line;
            if (!fields.back().empty() && fields.back().back() == '\r')
                fields.back().pop_back();
            return true;
        } else {
            fields.back() += ch;
        }
    }
    broken = quoted;
    if (!fields.back().empty() && fields.back().back() == '\r')
        fields.back().pop_back();
    return any;
}

std::string Lower(std::string text)
{
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

std::string Trimmed(const std::string& text)
{
    const std::size_t first = text.find_first_not_of(" \t");
    if (first == std::string::npos)
        return {};
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// Month names in the languages Daylio's older exports were written in, lower case.
const char* const kMonthNames[][12] = {
    {"january", "february", "march", "april", "may", "june", "july", "august", "september",
     "october", "november", "december"},
    {"januar", "februar", "m\xc3\xa4rz", "april", "mai", "juni", "juli", "august", "september",
     "oktober", "november", "dezember"},
    {"janvier", "f\xc3\xa9vrier", "mars", "avril", "mai", "juin", "juillet", "ao\xc3\xbbt",
     "septembre", "octobre", "novembre",
     "d\xc3\xa9"
     "cembre"},
    {"enero", "febrero", "marzo", "abril", "mayo", "junio", "julio", "agosto", "septiembre",
     "octubre", "noviembre", "diciembre"},
    {"gennaio", "febbraio", "marzo", "aprile", "maggio", "giugno", "luglio", "agosto", "settembre",
     "ottobre", "novembre", "dicembre"},
    {"janeiro", "fevereiro", "mar\xc3\xa7o", "abril", "maio", "junho", "julho", "agosto",
     "setembro", "outubro", "novembro", "dezembro"},
    {"januari", "februari", "maart", "april", "mei", "juni", "juli", "augustus", "september",
     "oktober", "november", "december"},
};

// A month's name or its abbreviation ("Jun", "févr."), when it names one month only.
int MonthOfName(const std::string& word)
{
    if (word.empty())
        return 0;
    const std::string name = Lower(word.back() == '.' ? word.substr(0, word.size() - 1) : word);
    if (name.size() < 3)
        return 0;
    int month = 0;
    for (const auto& language : kMonthNames) {
        for (int i = 0; i < 12; ++i) {
            if (std::string(language[i]).compare(0, name.size(), name) != 0)
                continue;
            if (month != 0 && month != i + 1)
                return 0;
            month = i + 1;
        }
    }
    return month;
}

// The older exports' "June 22", "22 juin", "22. März", "22 de junio" in `year`.
bool ReadMonthAndDay(const std::string& text, const std::string& year, LocalStamp& stamp)
{
    if (year.size() != 4 || year.find_first_not_of("0123456789") != std::string::npos)
        return false;
    int month = 0, day = 0;
    std::size_t at = 0;
    while (at < text.size()) {
        const std::size_t end = std::min(text.find(' ', at), text.size());
        std::string word = text.substr(at, end - at);
        at = end + 1;
        if (word.empty() || Lower(word) == "de")
            continue;
        if (word.back() == '.' || word.back() == ',')
            word.pop_back();
        if (!word.empty() && word.size() <= 2 &&
            word.find_first_not_of("0123456789") == std::string::npos && day == 0)
            day = std::atoi(word.c_str());
        else if (const int named = MonthOfName(word); named != 0 && month == 0)
            month = named;
        else
            return false;
    }
    if (month == 0 || day == 0)
        return false;
    return ReadIsoDate(year + "-" + (month < 10 ? "0" : "") + std::to_string(month) + "-" +
                           (day < 10 ? "0" : "") + std::to_string(day),
                       stamp);
}

}  // namespace

std::string ReadDaylio(const std::string& source, const ImportOptions& options, EntrySink& sink)
{
    FileHandle file;
    if (std::string failure = OpenSource(source, file); !failure.empty())
        return failure;
    FileReadBuffer buffer(file.get());
    std::istream in(&buffer);
    bool tooLong = false;
    std::map<std::string, Mood> moods = {
        {"rad", 2}, {"good", 1}, {"meh", 0}, {"bad", -1}, {"awful", -2}};
    for (const auto& [name, value] : options.moods)
        moods[name] = value;

    std::vector<std::string> fields;
    std::size_t line = 0;
    bool broken = false;
    if (!ReadRecord(in, fields, line, broken, tooLong))
        return tooLong ? TooLongIn(source) : source + ": empty, not a Daylio CSV export";
    if (!fields.empty() && fields[0].compare(0, 3, "\xef\xbb\xbf") == 0)
        fields[0].erase(0, 3);
    std::map<std::string, std::size_t> column;
    for (std::size_t i = 0; i < fields.size(); ++i)
        column[Lower(Trimmed(fields[i]))] = i;
    // The oldest exports give the year and "June 22" in place of full_date.
    const bool monthNames =
        !column.count("full_date") && column.count("year") && column.count("date");
    for (const char* needed : {"full_date", "time", "mood", "note"}) {
        if (!column.count(needed) && !(monthNames && std::string(needed) == "full_date"))
            return source + ": line 1: not a Daylio CSV export (no column \"" + needed + "\")";
    }
    const auto field = [&](const char* name) {
        const auto found = column.find(name);
        return found != column.end() && found->second < fields.size() ? fields[found->second]
                                                                      : std::string();
    };
    sink.SourceIsNewestFirst();
    std::map<std::string, std::size_t> unknownMoods;
    std::string firstUnknownAt;
    for (;;) {
        const std::size_t rowLine = line + 1;
        if (!ReadRecord(in, fields, line, broken, tooLong)) {
            if (tooLong)
                return TooLongIn(source + ": line " + std::to_string(rowLine));
            break;
        }
        const std::string where = source + ": line " + std::to_string(rowLine);
        if (broken)
            return where + ": a quoted field is never closed";
        if (fields.size() == 1 && Trimmed(fields[0]).empty())
            continue;
        if (fields.size() != column.size())
            return where + ": " + std::to_string(fields.size()) + " fields where the header has " +
                   std::to_string(column.size());
        SourceEntry entry;
        entry.where = where;
        if (monthNames) {
            if (!ReadMonthAndDay(Trimmed(field("date")), Trimmed(field("year")), entry.stamp))
                return where + ": no date (year \"" + field("year") + "\", date \"" +
                       field("date") + "\")";
        } else if (!ReadIsoDate(Trimmed(field("full_date")), entry.stamp) ||
                   Trimmed(field("full_date")).size() != 10) {
            return where + ": no date (full_date \"" + field("full_date") + "\")";
        }
        if (!ReadClockTime(Trimmed(field("time")), entry.stamp))
            return where + ": no time (\"" + field("time") + "\")";
        const std::string mood = Lower(Trimmed(field("mood")));
        const auto known = moods.find(mood);
        if (known == moods.end()) {
            ++unknownMoods[mood];
            continue;
        }
        entry.mood = known->second;
        const std::string title = PlainOfHtmlNote(field("note_title"));
        const std::string note = PlainOfHtmlNote(field("note"));
        entry.text = title.empty() ? note : title + "\n" + note;
        // What the diary has no field for becomes the text's last lines.
        std::string more;
        if (const std::string activities = Trimmed(field("activities")); !activities.empty())
            more += "Activities: " + activities;
        if (const std::string scales = Trimmed(field("scales")); !scales.empty())
            more += (more.empty() ? "" : "\n") + ("Scales: " + scales);
        if (!more.empty())
            entry.text += (entry.text.empty() ? "" : "\n\n") + more;
        sink.Take(entry);
    }
    if (!unknownMoods.empty()) {
        std::string names;
        for (const auto& [name, count] : unknownMoods)
            names += (names.empty() ? "\"" : ", \"") + name + "\" (" + std::to_string(count) +
                     (count == 1 ? " row)" : " rows)");
        return source + ": moods without a value: " + names +
               "; give each with --mood NAME=VALUE (-2 to +2)";
    }
    return {};
}

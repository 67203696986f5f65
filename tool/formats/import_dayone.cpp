// Day One's JSON export, as the .zip it writes or one extracted .json: the
// entries are read one at a time from the stream (SAX), so memory follows the
// largest entry, not the export.
#include <cerrno>
#include <cstring>
#include <cstdio>
#include <istream>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "tool/files/plain_file.h"
#include "tool/formats/bounded_source.h"
#include "tool/formats/import_source.h"
#include "store/file_handle.h"
#include "tool/files/file_read_buffer.h"
#include "tool/formats/import_text.h"
#include "tool/time/time_zones.h"
#include "tool/archive/zip_archive.h"

namespace {

struct DayOneEntry {
    bool hasDate = false;
    std::string creationDate;
    std::string timeZone;
    bool hasText = false;
    std::string text;
    std::vector<std::string> tags;
    bool starred = false;
};

// Day One escapes Markdown's punctuation with a backslash ("\." for "."); the
// diary keeps plain text.
std::string WithoutEscapes(const std::string& text)
{
    std::string plain;
    plain.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char next = i + 1 < text.size() ? text[i + 1] : '\0';
        const bool punctuation = (next >= '!' && next <= '/') || (next >= ':' && next <= '@') ||
                                 (next >= '[' && next <= '`') || (next >= '{' && next <= '~');
        if (text[i] == '\\' && punctuation)
            ++i;
        plain += text[i];
    }
    return plain;
}

class DayOneReader : public nlohmann::json_sax<nlohmann::json> {
public:
    DayOneReader(std::string fileName, EntrySink& to) : name(std::move(fileName)), sink(to) {}

    std::string failure;

    bool null() override { return true; }
    bool boolean(bool value) override
    {
        if (depth == 3 && field == "starred")
            entry.starred = value;
        return true;
    }
    bool number_integer(number_integer_t) override { return true; }
    bool number_unsigned(number_unsigned_t) override { return true; }
    bool number_float(number_float_t, const string_t&) override { return true; }
    bool binary(binary_t&) override { return true; }
    bool string(string_t& value) override
    {
        if (depth == 3 && field == "creationDate") {
            entry.creationDate = value;
            entry.hasDate = true;
        } else if (depth == 3 && field == "timeZone") {
            entry.timeZone = value;
        } else if (depth == 3 && field == "text") {
            entry.text = std::move(value);
            entry.hasText = true;
        } else if (depth == 4 && inTags) {
            entry.tags.push_back(value);
        }
        return true;
    }
    bool key(string_t& value) override
    {
        if (depth == 1)
            topKey = value;
        if (depth == 3)
            field = value;
        return true;
    }
    bool start_object(std::size_t) override
    {
        ++depth;
        if (depth == 1)
            sawRoot = true;
        if (depth == 3 && inEntries) {
            entry = DayOneEntry{};
            ++number;
        }
        return true;
    }
    bool end_object() override
    {
        if (depth == 3 && inEntries && !Emit())
            return false;
        if (depth == 3)
            field.clear();
        --depth;
        return true;
    }
    bool start_array(std::size_t) override
    {
        ++depth;
        if (depth == 2 && topKey == "entries")
            inEntries = sawEntries = true;
        if (depth == 4 && field == "tags")
            inTags = true;
        return true;
    }
    bool end_array() override
    {
        if (depth == 2)
            inEntries = false;
        if (depth == 4)
            inTags = false;
        --depth;
        return true;
    }
    bool parse_error(std::size_t, const std::string&,
                     const nlohmann::detail::exception& error) override
    {
        failure = name + ": broken JSON (" + error.what() + ")";
        return false;
    }

    bool SawEntries() const { return sawRoot && sawEntries; }

private:
    bool Emit()
    {
        const std::string where = name + ": entry " + std::to_string(number);
        if (!entry.hasDate) {
            failure = where + ": no creationDate";
            return false;
        }
        std::int64_t utc = 0;
        if (!ReadUtcMoment(entry.creationDate, utc)) {
            failure = where + ": creationDate \"" + entry.creationDate + "\" is not a UTC time";
            return false;
        }
        if (!entry.hasText) {
            sink.Skip(where + ": no text (an entry of pictures alone)");
            return true;
        }
        SourceEntry out;
        out.where = where;
        std::optional<LocalStamp> local;
        if (!entry.timeZone.empty())
            local = LocalTimeInZone(entry.timeZone, utc);
        if (!local) {
            sink.ZoneNotFound(entry.timeZone.empty() ? "(none given)" : entry.timeZone);
            local = StampOfSeconds(utc);
        }
        out.stamp = *local;
        out.text = WithoutEscapes(entry.text);
        std::vector<std::string> otherTags;
        for (const std::string& tag : entry.tags) {
            if (!ReadMoodTag(tag, "mood:", out.mood))
                otherTags.push_back(tag);
        }
        AppendTagsLine(out.text, otherTags, entry.starred);
        sink.Take(out);
        return true;
    }

    std::string name;
    EntrySink& sink;
    int depth = 0;
    bool sawRoot = false;
    bool sawEntries = false;
    bool inEntries = false;
    bool inTags = false;
    std::string topKey;
    std::string field;
    DayOneEntry entry;
    std::size_t number = 0;
};

std::string ReadJournal(std::istream& in, const std::string& name, EntrySink& sink)
{
    BoundedJsonInput bounded(*in.rdbuf());
    std::istream limited(&bounded);
    DayOneReader reader(name, sink);
    nlohmann::json::sax_parse(limited, &reader);
    if (bounded.Exceeded())
        return TooLongIn(name);
    if (!reader.failure.empty())
        return reader.failure;
    if (!reader.SawEntries())
        return name + ": not a Day One export (no \"entries\" list)";
    return {};
}

bool EndsWith(const std::string& text, const std::string& end)
{
    if (text.size() < end.size())
        return false;
    for (std::size_t i = 0; i < end.size(); ++i) {
        char c = text[text.size() - end.size() + i];
        c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
        if (c != end[i])
            return false;
    }
    return true;
}

}  // namespace

std::string ReadDayOne(const std::string& source, const ImportOptions&, EntrySink& sink)
{
    if (const std::string kind = NotAPlainFile(source.c_str()); !kind.empty())
        return source + ": is " + kind + ", not a file to import";
    FileHandle file = OpenFile(source, "rb");
    if (!file)
        return source + ": cannot open it (" + std::strerror(errno) + ")";
    char magic[4] = {};
    const bool isZip = std::fread(magic, 1, 4, file.get()) == 4 && magic[0] == 'P' &&
                       magic[1] == 'K' && magic[2] == 3 && magic[3] == 4;
    if (!isZip) {
        std::rewind(file.get());
        FileReadBuffer buffer(file.get());
        std::istream in(&buffer);
        return ReadJournal(in, source, sink);
    }
    std::vector<ZipMember> members;
    if (const std::string why = ListZipMembers(file.get(), members); !why.empty())
        return source + ": " + why;
    bool anyJournal = false;
    for (const ZipMember& member : members) {
        if (member.name.find('/') != std::string::npos || !EndsWith(member.name, ".json"))
            continue;
        anyJournal = true;
        ZipMemberReader reader(file.get(), member);
        std::istream in(&reader);
        const std::string name = source + ": " + member.name;
        std::string why = reader.Failure().empty() ? ReadJournal(in, name, sink) : std::string();
        if (!reader.Failure().empty())
            return source + ": " + reader.Failure();
        if (!why.empty())
            return why;
    }
    if (!anyJournal)
        return source + ": no journal in it (Journal.json or another .json at its top)";
    return {};
}

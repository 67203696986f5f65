// The small readers of other programs' variants, in-process on hostile and
// edge-case input (the sanitizer build runs them too): HTML notes, strftime
// times, pax extended headers and age's armor.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "tool/age/age_armor.h"
#include "tool/archive/ustar_archive.h"
#include "tool/formats/html_note.h"
#include "tool/time/time_format.h"

namespace {

TEST(HtmlNote, LineBreaksAndReferencesBecomeCharactersAndTheRestStays)
{
    const std::pair<std::string, std::string> cases[] = {
        {"a<br>b<BR/>c<br />d", "a\nb\nc\nd"},
        {"&amp;&lt;&gt;&quot;&apos;&#39;&#233;&#xE9;&#X263a;",
         "&<>\"''\xc3\xa9\xc3\xa9\xe2\x98\xba"},
        {"&nbsp;", "\xc2\xa0"},
        // Not references or line breaks: kept as written.
        {"& &; &#; &#x; &#0; &#xD800; &#1114112; &unknown; &amp",
         "& &; &#; &#x; &#0; &#xD800; "
         "&#1114112; &unknown; &amp"},
        {"<b>x</b> <br <brr> <br", "<b>x</b> <br <brr> <br"},
        {"&#99999999999999999999;", "&#99999999999999999999;"},
    };
    for (const auto& [note, plain] : cases)
        EXPECT_EQ(PlainOfHtmlNote(note), plain) << note;
}

TEST(TimeFormat, ReadsWhatTheFormatWritesAndNothingElse)
{
    struct Case {
        const char* format;
        const char* text;
        bool reads;
        int year, month, day, hour, minute, second;
    };
    const Case cases[] = {
        {"%d.%m.%Y %H:%M", "09.06.2013 15:39", true, 2013, 6, 9, 15, 39, 0},
        {"%F %T", "2013-06-09 15:39:07", true, 2013, 6, 9, 15, 39, 7},
        {"%m/%d/%y %I:%M %p", "6/9/13 12:05 am", true, 2013, 6, 9, 0, 5, 0},
        {"%A, %B %e, %Y %r", "Sunday, June  9, 2013 03:39:00 PM", true, 2013, 6, 9, 15, 39, 0},
        {"%d.%m.%Y %H:%M", "31.02.2013 15:39", false, 0, 0, 0, 0, 0, 0},
        {"%d.%m.%Y %H:%M", "09.06.2013 25:39", false, 0, 0, 0, 0, 0, 0},
        {"%d.%m.%Y %H:%M", "09.06.2013", false, 0, 0, 0, 0, 0, 0},
        {"%Y %", "2013 %", false, 0, 0, 0, 0, 0, 0},
        {"%Y %Q", "2013 x", false, 0, 0, 0, 0, 0, 0},
        {"%b", "", false, 0, 0, 0, 0, 0, 0},
    };
    for (const Case& one : cases) {
        LocalStamp stamp;
        std::size_t at = 0;
        ASSERT_EQ(ReadTimeFormat(one.format, one.text, at, stamp), one.reads) << one.text;
        if (!one.reads)
            continue;
        EXPECT_EQ(at, std::strlen(one.text)) << one.text;
        EXPECT_EQ(stamp,
                  (LocalStamp{one.year, one.month, one.day, one.hour, one.minute, one.second}))
            << one.text;
    }
    EXPECT_TRUE(IsKnownTimeFormat("%d.%m.%Y %H:%M %%"));
    EXPECT_FALSE(IsKnownTimeFormat("%Y %Q"));
    EXPECT_FALSE(IsKnownTimeFormat("%Y %"));
}

// A ustar header block of our own, its checksum filled in.
std::string Header(const std::string& name, char type, std::size_t size)
{
    std::string block(512, '\0');
    std::memcpy(&block[0], name.data(), std::min<std::size_t>(name.size(), 100));
    std::snprintf(&block[100], 8, "%07o", 0644u);
    std::snprintf(&block[124], 12, "%011zo", size);
    block[156] = type;
    std::memcpy(&block[257], "ustar", 6);
    std::memcpy(&block[263], "00", 2);
    std::memset(&block[148], ' ', 8);
    unsigned sum = 0;
    for (const char c : block)
        sum += static_cast<unsigned char>(c);
    std::snprintf(&block[148], 8, "%06o", sum);
    return block;
}

// "LENGTH KEY=VALUE\n", LENGTH counting its own digits.
std::string PaxRecord(const std::string& key, const std::string& value)
{
    const std::size_t rest = 1 + key.size() + 1 + value.size() + 1;
    std::size_t length = rest + 1;
    while (std::to_string(length).size() + rest != length)
        ++length;
    return std::to_string(length) + " " + key + "=" + value + "\n";
}

std::string Padded(std::string bytes)
{
    bytes.resize((bytes.size() + 511) / 512 * 512, '\0');
    return bytes;
}

class Listing : public UstarVisitor {
public:
    std::vector<std::string> seen;
    std::string Folder(const std::string& name) override
    {
        seen.push_back("folder " + name);
        return {};
    }
    std::string StartFile(const std::string& name, std::uint64_t size) override
    {
        seen.push_back("file " + name + " " + std::to_string(size));
        return {};
    }
    std::string FileBytes(const unsigned char*, std::size_t) override { return {}; }
    std::string EndFile() override { return {}; }
};

std::string ReadArchive(const std::string& archive, std::vector<std::string>& seen)
{
    Listing listing;
    UstarReader reader(listing);
    // One byte at a time: an extension's records may arrive in any pieces.
    for (const char c : archive) {
        const unsigned char byte = static_cast<unsigned char>(c);
        if (std::string failure = reader.Feed(&byte, 1); !failure.empty())
            return failure;
    }
    seen = listing.seen;
    return reader.Finish();
}

TEST(UstarReader, PaxPathsAndSizesLongNamesAndDotSlash)
{
    const std::string longName = "Tarnwell-" + std::string(120, 'x') + "/MANIFEST.txt";
    const std::string pax = "30 mtime=1704067200.123456789\n" + PaxRecord("path", longName);
    const std::string archive =
        Header("./", '5', 0) + Header("PaxHeaders/x", 'x', pax.size()) + Padded(pax) +
        Header("short", '0', 3) + Padded("abc") + Header("././Tarnwell-1/TARNWLE.DAT", '0', 0) +
        Header("././@LongLink", 'L', 12) + Padded(std::string("Tarnwell-2/\0", 12)) +
        Header("cut", '5', 0) + Header("g", 'g', 9) + Padded("9 a=bcd\n\n") +
        std::string(1024, '\0');
    std::vector<std::string> seen;
    ASSERT_EQ(ReadArchive(archive, seen), "");
    EXPECT_EQ(seen,
              (std::vector<std::string>{"file " + longName + " 3", "file Tarnwell-1/TARNWLE.DAT 0",
                                        "folder Tarnwell-2"}));
}

TEST(UstarReader, BrokenPaxRecordsStopTheReadWithAReason)
{
    for (const std::string& pax :
         {std::string("99 path=x\n"), std::string("5 path=x\n"), std::string("x path=y\n"),
          std::string("9 pathx\n\n"), std::string("14 size=12a45\n"), std::string("12 path=abc"),
          std::string(" 9 path=\n")}) {
        const std::string archive = Header("p", 'x', pax.size()) + Padded(pax) +
                                    Header("f", '0', 0) + std::string(1024, '\0');
        std::vector<std::string> seen;
        EXPECT_NE(ReadArchive(archive, seen), "") << pax;
    }
    std::vector<std::string> seen;
    EXPECT_NE(ReadArchive(Header("p", 'x', 1 << 20), seen), "");
    EXPECT_EQ(ReadArchive(Header("p", 'x', 10) + "10 a=bcd\n", seen),
              "the archive is cut short inside a file");
}

std::string Dearmored(const std::string& armored, AgeProblem& problem)
{
    std::FILE* in = std::tmpfile();
    std::FILE* out = std::tmpfile();
    if (!in || !out)
        return "no temporary file";
    std::fwrite(armored.data(), 1, armored.size(), in);
    std::rewind(in);
    const bool isArmor = IsArmoredAge(in);
    problem = DearmorAge(in, out);
    std::rewind(out);
    std::string bytes;
    for (int c; (c = std::fgetc(out)) != EOF;)
        bytes += static_cast<char>(c);
    std::fclose(in);
    std::fclose(out);
    return (isArmor ? "" : "(not armor) ") + bytes;
}

TEST(AgeArmor, DecodesTheBlockAndRefusesWhatIsNotOne)
{
    const std::string begin = "-----BEGIN AGE ENCRYPTED FILE-----\n";
    const std::string end = "-----END AGE ENCRYPTED FILE-----\n";
    const std::string line64(64, 'A');  // 48 zero bytes
    AgeProblem problem;
    EXPECT_EQ(Dearmored("\n  " + begin + line64 + "\r\nYWdlLQ==\n" + end + "\n\n", problem),
              std::string(48, '\0') + "age-");
    EXPECT_FALSE(problem) << problem.message;
    // A short line before the last, padding before the end, a bad character, no end, text after it.
    for (const std::string& broken :
         {begin + "YWdl\n" + line64 + "\n" + end, begin + "LQ==\nYWdl\n" + end,
          begin + "YW*l\n" + end, begin + line64 + "\n", begin + "YWdl\n" + end + "more\n",
          begin + "YWd\n" + end, begin + std::string(300, 'A') + "\n" + end}) {
        Dearmored(broken, problem);
        EXPECT_TRUE(problem) << broken;
    }
    EXPECT_EQ(Dearmored("age-encryption.org/v1\n", problem).rfind("(not armor)", 0), 0u);
    EXPECT_EQ(problem.fault, AgeFault::NotAge);
}

}  // namespace

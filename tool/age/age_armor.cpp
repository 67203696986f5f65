#include "tool/age/age_armor.h"

#include <string>
#include <vector>

#include "tool/age/base64_raw.h"

namespace {

constexpr const char* kBegin = "-----BEGIN AGE ENCRYPTED FILE-----";
constexpr const char* kEnd = "-----END AGE ENCRYPTED FILE-----";
constexpr std::size_t kColumns = 64;

// One line without its line end; false at the end of the file with nothing read.
bool ReadLine(std::FILE* in, std::string& line, bool& tooLong)
{
    line.clear();
    int c;
    bool any = false;
    while ((c = std::fgetc(in)) != EOF) {
        any = true;
        if (c == '\n')
            break;
        if (line.size() > 2 * kColumns) {
            tooLong = true;
            return false;
        }
        line += static_cast<char>(c);
    }
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    return any;
}

bool IsBlankText(const std::string& line)
{
    return line.find_first_not_of(" \t\r") == std::string::npos;
}

std::string Trimmed(const std::string& line)
{
    const std::size_t first = line.find_first_not_of(" \t");
    return first == std::string::npos
               ? std::string()
               : line.substr(first, line.find_last_not_of(" \t") - first + 1);
}

AgeProblem NotArmor(const std::string& why)
{
    return MakeAgeProblem(AgeFault::Damaged, "its armor is broken (" + why + ")");
}

}  // namespace

bool IsArmoredAge(std::FILE* in)
{
    std::string start;
    int c;
    while (start.size() < 256 && (c = std::fgetc(in)) != EOF) {
        if (start.empty() && (c == ' ' || c == '\t' || c == '\r' || c == '\n'))
            continue;
        start += static_cast<char>(c);
        if (start.size() == std::char_traits<char>::length(kBegin))
            break;
    }
    std::rewind(in);
    return start == kBegin;
}

AgeProblem DearmorAge(std::FILE* in, std::FILE* out)
{
    std::string line;
    bool tooLong = false;
    while (ReadLine(in, line, tooLong) && IsBlankText(line)) {
    }
    if (Trimmed(line) != kBegin)
        return MakeAgeProblem(AgeFault::NotAge, "not an age-encrypted file");
    bool ended = false;
    bool shortLineSeen = false;
    std::vector<unsigned char> bytes;
    while (ReadLine(in, line, tooLong)) {
        if (line == kEnd) {
            ended = true;
            break;
        }
        if (shortLineSeen)
            return NotArmor("a line after the last, shorter one");
        if (line.size() > kColumns || line.empty())
            return NotArmor("a line of " + std::to_string(line.size()) + " characters");
        shortLineSeen = line.size() < kColumns;
        std::string text = line;
        std::size_t padding = 0;
        while (!text.empty() && text.back() == '=' && padding < 2) {
            text.pop_back();
            ++padding;
        }
        if (line.size() % 4 != 0)
            return NotArmor("a line whose length is no multiple of 4");
        if (padding > 0)
            shortLineSeen = true;  // padding ends the data
        if (!DecodeBase64Raw(text, bytes))
            return NotArmor("a character that is not base64");
        if (!bytes.empty() && std::fwrite(bytes.data(), 1, bytes.size(), out) != bytes.size())
            return MakeAgeProblem(AgeFault::ReadFailed, "cannot write its decoded copy");
    }
    if (tooLong)
        return NotArmor("an overlong line");
    if (std::ferror(in))
        return MakeAgeProblem(AgeFault::ReadFailed, "cannot read it");
    if (!ended)
        return MakeAgeProblem(AgeFault::Damaged, "cut short (its armor has no end line)");
    while (ReadLine(in, line, tooLong)) {
        if (!IsBlankText(line))
            return NotArmor("text after its end line");
    }
    if (std::fflush(out) != 0)
        return MakeAgeProblem(AgeFault::ReadFailed, "cannot write its decoded copy");
    return {};
}

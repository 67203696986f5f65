#include "tool/age/age_armor.h"

#include <algorithm>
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

bool ArmoredAgeInput::DecodeNextLine()
{
    if (problem || ended)
        return false;
    std::string line;
    bool tooLong = false;
    if (!started) {
        started = true;
        while (ReadLine(in, line, tooLong) && IsBlankText(line)) {
        }
        if (Trimmed(line) != kBegin) {
            problem = MakeAgeProblem(AgeFault::NotAge, "not an age-encrypted file");
            return false;
        }
    }
    if (!ReadLine(in, line, tooLong)) {
        if (tooLong)
            problem = NotArmor("an overlong line");
        else if (std::ferror(in))
            problem = MakeAgeProblem(AgeFault::ReadFailed, "cannot read it");
        else
            problem = MakeAgeProblem(AgeFault::Damaged, "cut short (its armor has no end line)");
        return false;
    }
    if (line == kEnd) {
        ended = true;
        while (ReadLine(in, line, tooLong)) {
            if (!IsBlankText(line)) {
                problem = NotArmor("text after its end line");
                return false;
            }
        }
        if (tooLong)
            problem = NotArmor("an overlong line");
        else if (std::ferror(in))
            problem = MakeAgeProblem(AgeFault::ReadFailed, "cannot read it");
        return false;
    }
    if (shortLineSeen) {
        problem = NotArmor("a line after the last, shorter one");
        return false;
    }
    if (line.size() > kColumns || line.empty()) {
        problem = NotArmor("a line of " + std::to_string(line.size()) + " characters");
        return false;
    }
    shortLineSeen = line.size() < kColumns;
    std::string text = line;
    std::size_t padding = 0;
    while (!text.empty() && text.back() == '=' && padding < 2) {
        text.pop_back();
        ++padding;
    }
    if (line.size() % 4 != 0) {
        problem = NotArmor("a line whose length is no multiple of 4");
        return false;
    }
    if (padding > 0)
        shortLineSeen = true;  // padding ends the data
    if (!DecodeBase64Raw(text, decoded)) {
        problem = NotArmor("a character that is not base64");
        return false;
    }
    used = 0;
    return true;
}

std::size_t ArmoredAgeInput::Read(void* bytes, std::size_t size)
{
    auto* to = static_cast<unsigned char*>(bytes);
    std::size_t given = 0;
    while (given < size) {
        if (used == decoded.size() && !DecodeNextLine())
            break;
        const std::size_t taken = std::min(size - given, decoded.size() - used);
        std::copy(decoded.begin() + static_cast<std::ptrdiff_t>(used),
                  decoded.begin() + static_cast<std::ptrdiff_t>(used + taken), to + given);
        used += taken;
        given += taken;
    }
    return given;
}

bool ArmoredAgeInput::Rewind()
{
    problem = {};
    started = ended = shortLineSeen = false;
    decoded.clear();
    used = 0;
    return std::fseek(in, 0, SEEK_SET) == 0;
}

AgeProblem DearmorAge(std::FILE* in, std::FILE* out)
{
    ArmoredAgeInput armored(in);
    unsigned char bytes[4096];
    for (std::size_t got; (got = armored.Read(bytes, sizeof bytes)) > 0;) {
        if (std::fwrite(bytes, 1, got, out) != got)
            return MakeAgeProblem(AgeFault::ReadFailed, "cannot write its decoded copy");
    }
    if (AgeProblem problem = armored.Problem())
        return problem;
    if (std::fflush(out) != 0)
        return MakeAgeProblem(AgeFault::ReadFailed, "cannot write its decoded copy");
    return {};
}

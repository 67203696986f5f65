#include "tool/age/age_header.h"

#include <algorithm>
#include <cstring>

#include "tool/age/base64_raw.h"
#include "tool/secrets/secret_text.h"

namespace {

constexpr const char* kVersionLine = "age-encryption.org/v1";
constexpr const char* kVersionPrefix = "age-encryption.org/";
constexpr std::size_t kBodyLineLength = 64;
constexpr std::size_t kMacTextLength = 43;  // 32 bytes in base64
// Far more than any header we can open needs; a bound for damaged input.
constexpr std::size_t kMaxHeaderSize = 16 * 1024;

std::vector<std::string> Words(const std::string& line)
{
    std::vector<std::string> words;
    std::size_t start = 0;
    while (start <= line.size()) {
        const std::size_t space = std::min(line.find(' ', start), line.size());
        words.push_back(line.substr(start, space - start));
        start = space + 1;
    }
    return words;
}

Digest HeaderMac(const AgeFileKey& fileKey, const std::string& covered)
{
    SymmetricKey key = HkdfSha256(fileKey.data(), fileKey.size(), nullptr, 0, "header");
    const Digest mac = HmacSha256(key.data(), key.size(), covered.data(), covered.size());
    WipeBytes(key.data(), key.size());
    return mac;
}

bool SameBytes(const unsigned char* a, const unsigned char* b, std::size_t size)
{
    unsigned char difference = 0;
    for (std::size_t i = 0; i < size; ++i)
        difference = static_cast<unsigned char>(difference | (a[i] ^ b[i]));
    return difference == 0;
}

// The header's lines one at a time, every byte kept for the MAC.
class HeaderLines {
public:
    HeaderLines(AgeInput& source, std::string& kept) : in(source), text(kept) {}

    bool Read(std::string& line)
    {
        line.clear();
        for (;;) {
            char c = 0;
            if (text.size() >= kMaxHeaderSize || in.Read(&c, 1) != 1)
                return false;
            text += c;
            if (c == '\n')
                break;
            line += c;
        }
        ++count;
        return true;
    }

    AgeProblem Malformed() const
    {
        if (AgeProblem problem = in.Problem())
            return problem;
        return MakeAgeProblem(AgeFault::Damaged,
                              "damaged: line " + std::to_string(count + 1) +
                                  " of the age header is not as the format has it");
    }

private:
    AgeInput& in;
    std::string& text;
    std::size_t count = 0;
};

}  // namespace

AgeProblem ReadAgeHeader(AgeInput& in, AgeHeader& header)
{
    header = AgeHeader{};
    std::string& text = header.covered;
    HeaderLines lines(in, text);
    std::string line;
    if (!lines.Read(line) || line != kVersionLine) {
        if (AgeProblem problem = in.Problem())
            return problem;
        if (text.compare(0, std::strlen(kVersionPrefix), kVersionPrefix) != 0)
            return MakeAgeProblem(AgeFault::NotAge, "not an age-encrypted file");
        return MakeAgeProblem(AgeFault::Damaged,
                              "damaged: the first line of its header is not "
                              "\"age-encryption.org/v1\" (changed, or a later version of the "
                              "format)");
    }
    for (;;) {
        if (!lines.Read(line))
            return lines.Malformed();
        if (line.rfind("---", 0) == 0) {
            if (line.size() != 4 + kMacTextLength || line[3] != ' ')
                return lines.Malformed();
            header.macText = line.substr(4);
            break;
        }
        if (line.rfind("-> ", 0) != 0)
            return lines.Malformed();
        AgeStanza stanza;
        stanza.arguments = Words(line.substr(3));
        // The body's lines are full but for the last, which may be empty.
        do {
            if (!lines.Read(line) || line.size() > kBodyLineLength)
                return lines.Malformed();
            stanza.bodyText += line;
        } while (line.size() == kBodyLineLength);
        header.stanzas.push_back(std::move(stanza));
    }
    if (header.stanzas.empty())
        return lines.Malformed();
    text.resize(text.size() - line.size() - 1 + 3);
    return {};
}

AgeProblem DecodeAgeHeaderMac(const AgeHeader& header, Digest& mac)
{
    std::vector<unsigned char> bytes;
    if (!DecodeBase64Raw(header.macText, bytes) || bytes.size() != mac.size())
        return MakeAgeProblem(AgeFault::Damaged,
                              "damaged: the age header's MAC is not as the format has it");
    std::copy(bytes.begin(), bytes.end(), mac.begin());
    return {};
}

bool AgeHeaderMacMatches(const AgeHeader& header, const Digest& mac, const AgeFileKey& fileKey)
{
    const Digest expected = HeaderMac(fileKey, header.covered);
    return SameBytes(expected.data(), mac.data(), mac.size());
}

std::string SealedAgeHeader(const std::vector<AgeStanza>& stanzas, const AgeFileKey& fileKey)
{
    std::string text = std::string(kVersionLine) + "\n";
    for (const AgeStanza& stanza : stanzas) {
        text += "->";
        for (const std::string& argument : stanza.arguments)
            text += " " + argument;
        text += "\n";
        // A body whose lines are all full ends with an empty one.
        for (std::size_t at = 0;; at += kBodyLineLength) {
            const std::string piece = stanza.bodyText.substr(at, kBodyLineLength);
            text += piece + "\n";
            if (piece.size() < kBodyLineLength)
                break;
        }
    }
    text += "---";
    const Digest mac = HeaderMac(fileKey, text);
    return text + " " + EncodeBase64Raw(mac.data(), mac.size()) + "\n";
}

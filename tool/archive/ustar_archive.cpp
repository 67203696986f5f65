#include "tool/archive/ustar_archive.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace {

constexpr std::size_t kRecord = 20 * kUstarBlock;

using HeaderBlock = std::array<char, kUstarBlock>;

// Field offsets and sizes of the ustar header.
struct Field {
    std::size_t at;
    std::size_t size;
};
constexpr Field kName{0, 100}, kMode{100, 8}, kUid{108, 8}, kGid{116, 8}, kSize{124, 12},
    kModified{136, 12}, kChecksum{148, 8}, kType{156, 1}, kMagic{257, 6}, kVersion{263, 2},
    kPrefix{345, 155};

// `digits` octal digits then a zero byte, as tar fills its number fields.
void PutOctal(HeaderBlock& header, Field field, std::uint64_t value)
{
    const std::size_t digits = field.size - 1;
    for (std::size_t i = digits; i-- > 0;) {
        header[field.at + i] = static_cast<char>('0' + (value & 7));
        value >>= 3;
    }
    header[field.at + digits] = '\0';
}

unsigned Checksum(const unsigned char* header)
{
    unsigned sum = 0;
    for (std::size_t i = 0; i < kUstarBlock; ++i)
        sum += (i >= kChecksum.at && i < kChecksum.at + kChecksum.size) ? unsigned{' '} : header[i];
    return sum;
}

// Signed bytes, as some old writers summed them.
int SignedChecksum(const unsigned char* header)
{
    int sum = 0;
    for (std::size_t i = 0; i < kUstarBlock; ++i)
        sum += (i >= kChecksum.at && i < kChecksum.at + kChecksum.size)
                   ? int{' '}
                   : static_cast<int>(static_cast<signed char>(header[i]));
    return sum;
}

// The text of a field up to its first zero byte.
std::string Text(const unsigned char* header, Field field)
{
    const char* start = reinterpret_cast<const char*>(header + field.at);
    return std::string(start, strnlen(start, field.size));
}

// Octal digits, with spaces or zeros around them; false for anything else
// (the base-256 form of larger numbers included).
bool ReadOctal(const unsigned char* header, Field field, std::uint64_t& value)
{
    value = 0;
    std::size_t i = 0;
    while (i < field.size && header[field.at + i] == ' ')
        ++i;
    bool any = false;
    for (; i < field.size && header[field.at + i] >= '0' && header[field.at + i] <= '7'; ++i) {
        if (value >> 60)
            return false;
        value = value << 3 | static_cast<std::uint64_t>(header[field.at + i] - '0');
        any = true;
    }
    for (; i < field.size; ++i) {
        if (header[field.at + i] != ' ' && header[field.at + i] != '\0')
            return false;
    }
    return any;
}

}  // namespace

bool UstarWriter::Put(const void* bytes, std::size_t size)
{
    written += size;
    return sink(bytes, size);
}

bool UstarWriter::Header(const std::string& name, char type, std::uint64_t size, unsigned mode)
{
    HeaderBlock header{};
    if (name.size() > kName.size)
        return false;
    std::memcpy(&header[kName.at], name.data(), name.size());
    PutOctal(header, kMode, mode);
    PutOctal(header, kUid, 0);
    PutOctal(header, kGid, 0);
    PutOctal(header, kSize, size);
    PutOctal(header, kModified, static_cast<std::uint64_t>(std::max<std::int64_t>(modified, 0)));
    header[kType.at] = type;
    std::memcpy(&header[kMagic.at], "ustar", 6);
    std::memcpy(&header[kVersion.at], "00", 2);
    const unsigned sum = Checksum(reinterpret_cast<const unsigned char*>(header.data()));
    // Six octal digits, a zero byte and a space.
    PutOctal(header, {kChecksum.at, 7}, sum);
    header[kChecksum.at + 7] = ' ';
    return Put(header.data(), header.size());
}

bool UstarWriter::AddFolder(const std::string& name) { return Header(name + "/", '5', 0, 0755); }

bool UstarWriter::StartFile(const std::string& name, std::uint64_t size)
{
    fileLeft = size;
    fileSize = size;
    return Header(name, '0', size, 0644);
}

bool UstarWriter::AddBytes(const void* bytes, std::size_t size)
{
    if (size > fileLeft)
        return false;
    fileLeft -= size;
    if (fileLeft == 0 && fileSize % kUstarBlock != 0) {
        const HeaderBlock zeros{};
        return Put(bytes, size) && Put(zeros.data(), kUstarBlock - fileSize % kUstarBlock);
    }
    return Put(bytes, size);
}

bool UstarWriter::Finish()
{
    if (fileLeft != 0)
        return false;
    const HeaderBlock zeros{};
    if (!Put(zeros.data(), zeros.size()) || !Put(zeros.data(), zeros.size()))
        return false;
    while (written % kRecord != 0) {
        if (!Put(zeros.data(), zeros.size()))
            return false;
    }
    return true;
}

namespace {

// "./Tarnwell-.../MANIFEST.txt" is "Tarnwell-.../MANIFEST.txt"; "./" alone is the archive's own
// folder.
std::string WithoutDotSlash(std::string name)
{
    while (name.compare(0, 2, "./") == 0)
        name.erase(0, 2);
    if (name == ".")
        name.clear();
    return name;
}

// An extension's bytes are read whole before the header they speak of: a few at most.
constexpr std::size_t kMostExtensionBytes = 65536;

}  // namespace

std::string UstarReader::TakeHeader()
{
    const unsigned char* header = block.data();
    if (std::all_of(block.begin(), block.end(), [](unsigned char byte) { return byte == 0; })) {
        ended = true;
        return {};
    }
    std::uint64_t stored = 0;
    if (!ReadOctal(header, kChecksum, stored) ||
        (stored != Checksum(header) && static_cast<std::int64_t>(stored) != SignedChecksum(header)))
        return "a header's checksum does not match it";
    if (Text(header, kMagic).rfind("ustar", 0) != 0)
        return "not a ustar archive";
    std::string name = Text(header, kName);
    const std::string prefix = Text(header, kPrefix);
    if (!prefix.empty())
        name = prefix + "/" + name;
    std::uint64_t size = 0;
    if (!ReadOctal(header, kSize, size))
        return name + ": its size is not an octal number";
    const char type = static_cast<char>(header[kType.at]);
    const Extension kinds[] = {Extension::Pax, Extension::GlobalPax, Extension::LongName,
                               Extension::Ignored};
    if (const std::size_t kind = std::string("xgLK").find(type); kind != std::string::npos) {
        if (size > kMostExtensionBytes)
            return name + ": an extended header of " + std::to_string(size) + " bytes";
        extension = kinds[kind];
        extended.clear();
        fileLeft = size;
        paddingLeft = (kUstarBlock - size % kUstarBlock) % kUstarBlock;
        return size == 0 ? TakeExtension() : std::string();
    }
    if (!nextName.empty())
        name = nextName;
    if (nextSizeGiven)
        size = nextSize;
    nextName.clear();
    nextSizeGiven = false;
    name = WithoutDotSlash(name);
    if (type == '5') {
        while (!name.empty() && name.back() == '/')
            name.pop_back();
        return name.empty() ? std::string() : visitor.Folder(name);
    }
    if (type != '0' && type != '\0')
        return name + ": neither a file nor a folder (type '" + std::string(1, type) + "')";
    fileLeft = size;
    paddingLeft = (kUstarBlock - size % kUstarBlock) % kUstarBlock;
    std::string failure = visitor.StartFile(name, size);
    if (failure.empty() && size == 0)
        failure = visitor.EndFile();
    return failure;
}

// Records "LENGTH KEY=VALUE\n" of a pax header; a GNU long name up to its zero byte.
std::string UstarReader::TakeExtension()
{
    const Extension kind = extension;
    extension = Extension::None;
    if (kind == Extension::LongName) {
        nextName = extended.substr(0, extended.find('\0'));
        return {};
    }
    if (kind != Extension::Pax)
        return {};  // global settings and long link names say nothing a backup needs
    for (std::size_t at = 0; at < extended.size();) {
        const std::size_t space = extended.find(' ', at);
        std::size_t length = 0;
        for (std::size_t i = at; space != std::string::npos && i < space; ++i) {
            if (extended[i] < '0' || extended[i] > '9' || length > kMostExtensionBytes)
                return "a pax header's record is not \"LENGTH KEY=VALUE\"";
            length = length * 10 + static_cast<std::size_t>(extended[i] - '0');
        }
        const std::size_t equals = extended.find('=', space == std::string::npos ? at : space);
        if (space == std::string::npos || space == at || length <= space - at ||
            at + length > extended.size() || extended[at + length - 1] != '\n' ||
            equals == std::string::npos || equals >= at + length)
            return "a pax header's record is not \"LENGTH KEY=VALUE\"";
        const std::string key = extended.substr(space + 1, equals - space - 1);
        const std::string value = extended.substr(equals + 1, at + length - 1 - equals - 1);
        if (key == "path") {
            nextName = value;
        } else if (key == "size") {
            nextSize = 0;
            if (value.empty() || value.size() > 18 ||
                value.find_first_not_of("0123456789") != std::string::npos)
                return "a pax header's size is not a number";
            for (const char digit : value)
                nextSize = nextSize * 10 + static_cast<std::uint64_t>(digit - '0');
            nextSizeGiven = true;
        }
        at += length;
    }
    return {};
}

std::string UstarReader::Feed(const unsigned char* bytes, std::size_t size)
{
    while (size > 0) {
        if (ended)
            return {};  // what follows the end is padding, whatever it holds
        if (fileLeft > 0) {
            const std::size_t taken =
                static_cast<std::size_t>(std::min<std::uint64_t>(fileLeft, size));
            if (extension != Extension::None)
                extended.append(reinterpret_cast<const char*>(bytes), taken);
            else if (std::string failure = visitor.FileBytes(bytes, taken); !failure.empty())
                return failure;
            fileLeft -= taken;
            bytes += taken;
            size -= taken;
            if (fileLeft == 0) {
                std::string failure =
                    extension != Extension::None ? TakeExtension() : visitor.EndFile();
                if (!failure.empty())
                    return failure;
            }
            continue;
        }
        if (paddingLeft > 0) {
            const std::size_t skipped =
                static_cast<std::size_t>(std::min<std::uint64_t>(paddingLeft, size));
            paddingLeft -= skipped;
            bytes += skipped;
            size -= skipped;
            continue;
        }
        const std::size_t taken = std::min(kUstarBlock - block.size(), size);
        block.insert(block.end(), bytes, bytes + taken);
        bytes += taken;
        size -= taken;
        if (block.size() == kUstarBlock) {
            std::string failure = TakeHeader();
            block.clear();
            if (!failure.empty())
                return failure;
        }
    }
    return {};
}

std::string UstarReader::Finish() const
{
    if (fileLeft > 0 || paddingLeft > 0 || !block.empty() || extension != Extension::None)
        return "the archive is cut short inside a file";
    if (!ended)
        return "the archive has no end marker (cut short)";
    return {};
}

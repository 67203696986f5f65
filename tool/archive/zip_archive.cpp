#include "tool/archive/zip_archive.h"

#include <cstring>

#include "store/stream_position.h"

namespace {

constexpr std::uint32_t kLocalHeader = 0x04034b50;
constexpr std::uint32_t kCentralHeader = 0x02014b50;
constexpr std::uint32_t kEndOfDirectory = 0x06054b50;

std::uint32_t Read32(const unsigned char* at)
{
    return static_cast<std::uint32_t>(at[0]) | static_cast<std::uint32_t>(at[1]) << 8 |
           static_cast<std::uint32_t>(at[2]) << 16 | static_cast<std::uint32_t>(at[3]) << 24;
}

std::uint16_t Read16(const unsigned char* at)
{
    return static_cast<std::uint16_t>(at[0] | at[1] << 8);
}

void Put16(std::string& out, std::uint32_t value)
{
    out += static_cast<char>(value & 0xFF);
    out += static_cast<char>((value >> 8) & 0xFF);
}

void Put32(std::string& out, std::uint32_t value)
{
    Put16(out, value & 0xFFFF);
    Put16(out, value >> 16);
}

bool SeekTo(std::FILE* file, std::uint64_t offset)
{
    return SeekStreamTo(file, static_cast<std::int64_t>(offset));
}

// 1980-01-01 00:00 in MS-DOS form: the members carry no time of their own.
constexpr std::uint32_t kDosTime = 0;
constexpr std::uint32_t kDosDate = (0 << 9) | (1 << 5) | 1;

}  // namespace

std::string ListZipMembers(std::FILE* file, std::vector<ZipMember>& members)
{
    const std::int64_t size = StreamSize(file);
    if (size < 22)
        return "not a zip file (too short)";
    // The end record is in the last 64 KiB and 22 bytes (its comment comes last).
    const std::int64_t tail = size < 65557 ? size : 65557;
    std::vector<unsigned char> block(static_cast<std::size_t>(tail));
    if (!SeekTo(file, static_cast<std::uint64_t>(size - tail)) ||
        std::fread(block.data(), block.size(), 1, file) != 1)
        return "cannot read it";
    std::size_t end = block.size() - 22 + 1;
    while (end-- > 0) {
        if (Read32(&block[end]) == kEndOfDirectory)
            break;
    }
    if (end == static_cast<std::size_t>(-1))
        return "not a zip file (no directory at its end)";
    const std::uint16_t count = Read16(&block[end + 10]);
    const std::uint32_t directorySize = Read32(&block[end + 12]);
    const std::uint32_t directoryOffset = Read32(&block[end + 16]);
    if (count == 0xFFFF || directoryOffset == 0xFFFFFFFF)
        return "a zip64 file, which this tool does not read";
    if (static_cast<std::int64_t>(directoryOffset) + directorySize > size)
        return "a damaged zip file (its directory lies outside it)";
    std::vector<unsigned char> directory(directorySize);
    if (!SeekTo(file, directoryOffset) ||
        (directorySize > 0 && std::fread(directory.data(), directorySize, 1, file) != 1))
        return "cannot read its directory";
    std::size_t at = 0;
    for (std::uint16_t i = 0; i < count; ++i) {
        if (at + 46 > directory.size() || Read32(&directory[at]) != kCentralHeader)
            return "a damaged zip file (its directory is cut short)";
        ZipMember member;
        member.method = Read16(&directory[at + 10]);
        member.crc = Read32(&directory[at + 16]);
        member.packedSize = Read32(&directory[at + 20]);
        member.size = Read32(&directory[at + 24]);
        const std::size_t nameLength = Read16(&directory[at + 28]);
        const std::size_t extraLength = Read16(&directory[at + 30]);
        const std::size_t commentLength = Read16(&directory[at + 32]);
        member.headerOffset = Read32(&directory[at + 42]);
        if (at + 46 + nameLength + extraLength + commentLength > directory.size())
            return "a damaged zip file (its directory is cut short)";
        member.name.assign(reinterpret_cast<const char*>(&directory[at + 46]), nameLength);
        members.push_back(member);
        at += 46 + nameLength + extraLength + commentLength;
    }
    return {};
}

ZipMemberReader::ZipMemberReader(std::FILE* from, const ZipMember& which)
    : file(from), member(which), in(1 << 16), out(1 << 16)
{
    unsigned char local[30];
    if (!SeekTo(file, member.headerOffset) || std::fread(local, sizeof local, 1, file) != 1 ||
        Read32(local) != kLocalHeader) {
        failure = member.name + ": no member where the directory points";
        return;
    }
    const std::uint64_t skip = Read16(local + 26) + static_cast<std::uint64_t>(Read16(local + 28));
    if (!SeekTo(file, member.headerOffset + 30 + skip)) {
        failure = member.name + ": cannot read it";
        return;
    }
    packedLeft = member.packedSize;
    if (member.method == 8) {
        inflating = inflateInit2(&inflater, -MAX_WBITS) == Z_OK;
        if (!inflating)
            failure = member.name + ": cannot start inflating it";
    } else if (member.method != 0) {
        failure = member.name + ": packed in a way this tool does not read (method " +
                  std::to_string(member.method) + ")";
    }
}

ZipMemberReader::~ZipMemberReader()
{
    if (inflating)
        inflateEnd(&inflater);
}

ZipMemberReader::int_type ZipMemberReader::underflow()
{
    if (gptr() < egptr())
        return traits_type::to_int_type(*gptr());
    if (!failure.empty())
        return traits_type::eof();
    std::size_t made = 0;
    while (made == 0) {
        if (member.method == 0) {
            const std::size_t want = packedLeft < out.size() ? packedLeft : out.size();
            if (want == 0)
                break;
            if (std::fread(out.data(), want, 1, file) != 1) {
                failure = member.name + ": cut short";
                return traits_type::eof();
            }
            packedLeft -= want;
            made = want;
            break;
        }
        if (inflater.avail_in == 0 && packedLeft > 0) {
            const std::size_t want = packedLeft < in.size() ? packedLeft : in.size();
            if (std::fread(in.data(), want, 1, file) != 1) {
                failure = member.name + ": cut short";
                return traits_type::eof();
            }
            packedLeft -= want;
            inflater.next_in = reinterpret_cast<Bytef*>(in.data());
            inflater.avail_in = static_cast<uInt>(want);
        }
        inflater.next_out = reinterpret_cast<Bytef*>(out.data());
        inflater.avail_out = static_cast<uInt>(out.size());
        const int result = inflate(&inflater, Z_NO_FLUSH);
        made = out.size() - inflater.avail_out;
        if (result == Z_STREAM_END)
            break;
        if (result != Z_OK || (made == 0 && inflater.avail_in == 0 && packedLeft == 0)) {
            failure =
                member.name + ": damaged (" + (inflater.msg ? inflater.msg : "cut short") + ")";
            return traits_type::eof();
        }
    }
    crc = static_cast<std::uint32_t>(
        ::crc32(crc, reinterpret_cast<const Bytef*>(out.data()), static_cast<uInt>(made)));
    produced += made;
    if (made == 0) {
        if (produced != member.size || crc != member.crc)
            failure = member.name + ": damaged (its size or CRC does not match)";
        return traits_type::eof();
    }
    setg(out.data(), out.data(), out.data() + made);
    return traits_type::to_int_type(*gptr());
}

bool ZipWriter::BeginMember(const std::string& name)
{
    ZipMember member;
    member.name = name;
    member.method = 8;
    member.headerOffset = at;
    members.push_back(member);
    std::string header;
    Put32(header, kLocalHeader);
    Put16(header, 20);
    Put16(header, 0x0800);  // names in UTF-8
    Put16(header, 8);
    Put16(header, kDosTime);
    Put16(header, kDosDate);
    Put32(header, 0);  // CRC and sizes, written once known
    Put32(header, 0);
    Put32(header, 0);
    Put16(header, static_cast<std::uint32_t>(name.size()));
    Put16(header, 0);
    header += name;
    ok = ok && std::fwrite(header.data(), header.size(), 1, file) == 1;
    at += header.size();
    deflater = z_stream{};
    ok = ok && deflateInit2(&deflater, Z_DEFAULT_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 8,
                            Z_DEFAULT_STRATEGY) == Z_OK;
    return ok;
}

bool ZipWriter::Deflate(int flush)
{
    do {
        deflater.next_out = out.data();
        deflater.avail_out = static_cast<uInt>(out.size());
        const int result = deflate(&deflater, flush);
        if (result == Z_STREAM_ERROR)
            return ok = false;
        const std::size_t made = out.size() - deflater.avail_out;
        members.back().packedSize += made;
        at += made;
        ok = ok && (made == 0 || std::fwrite(out.data(), made, 1, file) == 1);
        if (result == Z_STREAM_END)
            break;
    } while (deflater.avail_out == 0 || (flush == Z_FINISH && ok));
    return ok;
}

bool ZipWriter::Write(const char* bytes, std::size_t count)
{
    ZipMember& member = members.back();
    member.crc = static_cast<std::uint32_t>(
        ::crc32(member.crc, reinterpret_cast<const Bytef*>(bytes), static_cast<uInt>(count)));
    member.size += count;
    deflater.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes));
    deflater.avail_in = static_cast<uInt>(count);
    return Deflate(Z_NO_FLUSH);
}

bool ZipWriter::EndMember()
{
    deflater.next_in = nullptr;
    deflater.avail_in = 0;
    Deflate(Z_FINISH);
    deflateEnd(&deflater);
    const ZipMember& member = members.back();
    if (member.size > 0xFFFFFFFFu || member.packedSize > 0xFFFFFFFFu)
        return ok = false;
    std::string sizes;
    Put32(sizes, member.crc);
    Put32(sizes, static_cast<std::uint32_t>(member.packedSize));
    Put32(sizes, static_cast<std::uint32_t>(member.size));
    ok = ok && SeekTo(file, member.headerOffset + 14) &&
         std::fwrite(sizes.data(), sizes.size(), 1, file) == 1 &&
         SeekTo(file, member.headerOffset + 30 + member.name.size() + member.packedSize);
    return ok;
}

bool ZipWriter::Finish()
{
    const std::uint64_t directoryOffset = at;
    std::string directory;
    for (const ZipMember& member : members) {
        Put32(directory, kCentralHeader);
        Put16(directory, 20);
        Put16(directory, 20);
        Put16(directory, 0x0800);
        Put16(directory, member.method);
        Put16(directory, kDosTime);
        Put16(directory, kDosDate);
        Put32(directory, member.crc);
        Put32(directory, static_cast<std::uint32_t>(member.packedSize));
        Put32(directory, static_cast<std::uint32_t>(member.size));
        Put16(directory, static_cast<std::uint32_t>(member.name.size()));
        Put16(directory, 0);
        Put16(directory, 0);
        Put16(directory, 0);
        Put16(directory, 0);
        Put32(directory, 0);
        Put32(directory, static_cast<std::uint32_t>(member.headerOffset));
        directory += member.name;
    }
    std::string end;
    Put32(end, kEndOfDirectory);
    Put16(end, 0);
    Put16(end, 0);
    Put16(end, static_cast<std::uint32_t>(members.size()));
    Put16(end, static_cast<std::uint32_t>(members.size()));
    Put32(end, static_cast<std::uint32_t>(directory.size()));
    Put32(end, static_cast<std::uint32_t>(directoryOffset));
    Put16(end, 0);
    directory += end;
    ok = ok && std::fwrite(directory.data(), directory.size(), 1, file) == 1;
    return ok;
}

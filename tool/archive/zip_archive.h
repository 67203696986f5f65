// The zip container on zlib's deflate: enough to read the members of an
// export another program wrote and to write one of our own.
#pragma once

#include <cstdint>
#include <cstdio>
#include <istream>
#include <memory>
#include <string>
#include <vector>

#include <zlib.h>

struct ZipMember {
    std::string name;
    std::uint16_t method = 0;  // 0 stored, 8 deflated
    std::uint32_t crc = 0;
    std::uint64_t packedSize = 0;
    std::uint64_t size = 0;
    std::uint64_t headerOffset = 0;
};

// Reads the central directory. Answers an empty text or why it is no zip.
std::string ListZipMembers(std::FILE* file, std::vector<ZipMember>& members);

// One member's bytes as a stream, inflated as they are read.
class ZipMemberReader : public std::streambuf {
public:
    ZipMemberReader(std::FILE* file, const ZipMember& member);
    ~ZipMemberReader() override;
    ZipMemberReader(const ZipMemberReader&) = delete;
    ZipMemberReader& operator=(const ZipMemberReader&) = delete;
    // Empty, or why the member could not be read whole (damaged, wrong CRC).
    const std::string& Failure() const { return failure; }

protected:
    int_type underflow() override;

private:
    std::FILE* file;
    ZipMember member;
    z_stream inflater{};
    bool inflating = false;
    std::uint64_t packedLeft = 0;
    std::uint32_t crc = 0;
    std::uint64_t produced = 0;
    std::vector<char> in;
    std::vector<char> out;
    std::string failure;
};

// Writes members one after another into a file it may seek in, then the directory.
class ZipWriter {
public:
    explicit ZipWriter(std::FILE* to) : file(to) {}
    bool BeginMember(const std::string& name);
    bool Write(const char* bytes, std::size_t count);
    bool EndMember();
    bool Finish();  // the central directory; the file stays open

private:
    bool Deflate(int flush);
    std::FILE* file;
    std::vector<ZipMember> members;
    z_stream deflater{};
    std::vector<unsigned char> out = std::vector<unsigned char>(1 << 16);
    std::uint64_t at = 0;  // bytes written so far: where the next member starts
    bool ok = true;
};

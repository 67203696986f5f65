// POSIX ustar archives (POSIX.1-1988), as `tar --format=ustar` writes them:
// 512-byte headers with octal fields, each file's bytes padded to 512, two
// zero blocks at the end and the whole padded to a 10,240-byte record. The
// reader also takes what other tars add: pax extended headers (`tar
// --format=pax`, a path and size of their own), GNU long names, and names
// that start with "./".
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

constexpr std::size_t kUstarBlock = 512;

// Writes an archive through `sink`, which answers whether it took the bytes.
class UstarWriter {
public:
    using Sink = std::function<bool(const void* bytes, std::size_t size)>;
    UstarWriter(Sink destination, std::int64_t modifiedAt)
        : sink(std::move(destination)), modified(modifiedAt)
    {}

    bool AddFolder(const std::string& name);  // `name` without its final slash
    // Then exactly `size` bytes through AddBytes.
    bool StartFile(const std::string& name, std::uint64_t size);
    bool AddBytes(const void* bytes, std::size_t size);
    bool Finish();  // pads the last file, ends the archive

private:
    bool Header(const std::string& name, char type, std::uint64_t size, unsigned mode);
    bool Put(const void* bytes, std::size_t size);

    Sink sink;
    std::int64_t modified;
    std::uint64_t written = 0;
    std::uint64_t fileLeft = 0;
    std::uint64_t fileSize = 0;
};

// What a reader meets in an archive, in order. Each answers an empty text to
// go on, or why it stops.
class UstarVisitor {
public:
    virtual ~UstarVisitor() = default;
    virtual std::string Folder(const std::string& name) = 0;
    virtual std::string StartFile(const std::string& name, std::uint64_t size) = 0;
    virtual std::string FileBytes(const unsigned char* bytes, std::size_t size) = 0;
    virtual std::string EndFile() = 0;
};

// Reads an archive from bytes handed over in pieces of any size.
class UstarReader {
public:
    explicit UstarReader(UstarVisitor& receiver) : visitor(receiver) {}
    std::string Feed(const unsigned char* bytes, std::size_t size);
    // After the last piece: the archive must have ended where a file ends.
    std::string Finish() const;

private:
    // What the bytes after a header are: a file's, or a header's own for the next one.
    enum class Extension { None, Pax, GlobalPax, LongName, Ignored };
    std::string TakeHeader();
    std::string TakeExtension();

    UstarVisitor& visitor;
    std::vector<unsigned char> block;
    std::uint64_t fileLeft = 0;
    std::uint64_t paddingLeft = 0;
    bool ended = false;  // the first zero block was seen
    Extension extension = Extension::None;
    std::string extended;  // the bytes of the extension being read
    // What an extension said of the next header.
    std::string nextName;
    bool nextSizeGiven = false;
    std::uint64_t nextSize = 0;
};

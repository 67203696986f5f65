// A stream buffer over a file opened through the disk seam, for the readers
// that parse with an istream: the simulated and the failing disks reach them
// as they reach every other file the tool opens.
#pragma once

#include <cstdio>
#include <streambuf>
#include <vector>

class FileReadBuffer : public std::streambuf {
public:
    // Reads `source` from where it stands; the caller keeps it open meanwhile.
    explicit FileReadBuffer(std::FILE* source);
    // True once a read of the file failed (rather than reached its end).
    bool Failed() const { return failed; }

protected:
    int_type underflow() override;

private:
    std::FILE* file;
    std::vector<char> block;
    bool failed = false;
};

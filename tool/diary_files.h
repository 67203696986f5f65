// Both diary files of the current folder as check and repair see them: the
// index read whole, the data file scanned for its entries.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "tool/diary_scan.h"

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};
using FileHandle = std::unique_ptr<std::FILE, FileCloser>;

struct LoadedDiary {
    std::string error;  // set when the files cannot be read: nothing else is then valid
    FileHandle data;
    bool indexMissing = false;
    std::vector<unsigned char> index;  // the index file's bytes
    DataScan scan;

    std::size_t RecordCount() const { return index.size() / kIndexRecordLength; }
    IndexRecord Record(std::size_t number) const;
};

LoadedDiary LoadDiary();

// "TARNWLE.DAT: cannot open (No such file or directory)" from the last errno.
std::string CannotOpen(const char* name);

#include "tool/diary_files.h"

#include "store/stream_position.h"
#include <algorithm>
#include <cerrno>
#include <cstring>

IndexRecord LoadedDiary::Record(std::size_t number) const
{
    IndexRecord record;
    std::memcpy(&record, index.data() + number * kIndexRecordLength, sizeof record);
    return record;
}

std::string CannotOpen(const char* name)
{
    return std::string(name) + ": cannot open (" + std::strerror(errno) + ")";
}

namespace {

bool ReadWhole(std::FILE* file, std::vector<unsigned char>& bytes)
{
    const std::int64_t size = StreamSize(file);
    if (size < 0 || !SeekStreamTo(file, 0))
        return false;
    bytes.resize(static_cast<std::size_t>(size));
    return bytes.empty() || std::fread(bytes.data(), 1, bytes.size(), file) == bytes.size();
}

}  // namespace

LoadedDiary LoadDiary()
{
    LoadedDiary diary;
    diary.data.reset(std::fopen(kDataFile, "rb"));
    if (!diary.data) {
        diary.error = CannotOpen(kDataFile);
        return diary;
    }
    std::setvbuf(diary.data.get(), nullptr, _IONBF, 0);
    FileHandle index(std::fopen(kIndexFile, "rb"));
    if (!index) {
        if (errno != ENOENT) {
            diary.error = CannotOpen(kIndexFile);
            return diary;
        }
        diary.indexMissing = true;
    } else if (!ReadWhole(index.get(), diary.index)) {
        diary.error = std::string(kIndexFile) + ": cannot read it";
        return diary;
    }

    std::vector<std::int32_t> knownStarts;
    knownStarts.reserve(diary.RecordCount());
    for (std::size_t k = 0; k < diary.RecordCount(); ++k) {
        const std::int32_t offset = diary.Record(k).offset;
        if (offset >= 0)
            knownStarts.push_back(offset);
    }
    // A sound index is in order already, and sorting costs more than looking.
    if (!std::is_sorted(knownStarts.begin(), knownStarts.end()))
        std::sort(knownStarts.begin(), knownStarts.end());
    knownStarts.erase(std::unique(knownStarts.begin(), knownStarts.end()), knownStarts.end());

    diary.scan = ScanDataFile(diary.data.get(), knownStarts);
    if (diary.scan.readFailed)
        diary.error = std::string(kDataFile) + ": cannot read it";
    return diary;
}

// A data file read as a stream, which only moves forwards, with what check
// reads of it again kept as it passes: the headers at the index's offsets
// where the bytes are no plausible header, and the file's last bytes.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "store/diary_format.h"
#include "tool/inspect/diary_scan.h"

class CapturingStream : public DataSource {
public:
    // `knownStarts` ascending; the stream stands at the first of `size` bytes.
    CapturingStream(DataSource& stream, const std::vector<std::int32_t>& knownStarts,
                    std::int64_t size);

    // Forwards only: a step back fails.
    bool SeekTo(std::int64_t position) override;
    std::size_t Read(void* bytes, std::size_t size) override;
    bool Failed() const override { return failed || stream.Failed(); }
    // Reads what is left up to the end.
    bool Finish();

    std::vector<std::pair<std::int64_t, EntryHeader>> headers;  // by offset
    std::string tail;            // the last bytes, up to one entry's worth
    std::int64_t tailStart = 0;  // where they start

private:
    void Take(const unsigned char* bytes, std::size_t size);

    DataSource& stream;
    const std::vector<std::int32_t>& starts;
    std::size_t nextStart = 0;
    std::int64_t fileSize;
    std::int64_t position = 0;
    bool failed = false;
};

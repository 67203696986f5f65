#include "store/text_export.h"

#include <cstdio>
#include <cstring>

#include "store/diary_store.h"
#include "store/entry_lines.h"
#include "store/stream_buffer.h"

namespace {

constexpr char kHeadingStart[] = "--------> ";
constexpr char kHeadingMiddle[] = " at ";
constexpr char kHeadingEnd[] = " <--------\n";
constexpr char kSeparator[] = "\n-------------------------------------------------\n";
constexpr std::size_t kHeadingRoom =
    sizeof kHeadingStart + kLongestDateLine + sizeof kHeadingMiddle + kLongestTimeLine + sizeof kHeadingEnd;

template <std::size_t N>
char* PutLiteral(char* out, const char (&text)[N])
{
    std::memcpy(out, text, N - 1);
    return out + N - 1;
}

// "--------> %s, %s %s, %s at %02d:%02d:%02d <--------\n", written by the
// date and time line helpers: snprintf itself was the export's hottest call.
char* PutHeading(char* out, const EntryHeader& header)
{
    out = PutLiteral(out, kHeadingStart);
    out += WriteDateLine(out, kLongestDateLine + 1, header.date);
    out = PutLiteral(out, kHeadingMiddle);
    out += WriteTimeLine(out, kLongestTimeLine + 1, header.hour, header.minute, header.second);
    return PutLiteral(out, kHeadingEnd);
}

bool WriteLoadedEntry(std::FILE* file)
{
    // Heading, text and separator go out in one write: the export is as long as
    // the whole diary, and each call into the stream costs.
    static char block[kHeadingRoom + kMaxReadText + sizeof kSeparator];
    char* end = PutHeading(block, theDiary.currentHeader);
    const std::int32_t length = LoadedTextLength();
    std::memcpy(end, entryText, static_cast<std::size_t>(length));
    end += length;
    end = PutLiteral(end, kSeparator);
    return std::fwrite(block, static_cast<std::size_t>(end - block), 1, file) == 1;
}

}  // namespace

ExportResult ExportDiaryToText(const char* fileName)
{
    std::FILE* file = std::fopen(fileName, "w+b");
    if (!file)
        return ExportResult::CannotCreate;
    // Large blocks: the export writes as many bytes as the whole data file holds.
    // The buffer outlives the stream: it goes at the end of this function.
    const AlignedBlock buffer = GiveStreamBuffer(file);

    bool written = true;
    if (theDiary.First() == 0) {
        do {
            written = WriteLoadedEntry(file);
        } while (written && theDiary.Next() == 0);
    }
    // Flushed before the close: some runtimes' fclose does not report a failed
    // flush, and the last block of a full disk fails exactly there.
    written = std::fflush(file) == 0 && written;
    written = std::fclose(file) == 0 && written;
    return written ? ExportResult::Written : ExportResult::WriteFailed;
}

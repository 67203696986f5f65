#include "store/text_export.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "store/byte_operations.h"
#include "store/diary_store.h"
#include "store/entry_lines.h"
#include "store/stream_buffer.h"
#include "store/write_beside.h"

namespace {

constexpr char kHeadingStart[] = "--------> ";
constexpr char kHeadingMiddle[] = " at ";
constexpr char kHeadingEnd[] = " <--------\n";
constexpr char kSeparator[] = "\n-------------------------------------------------\n";
constexpr std::size_t kHeadingRoom = sizeof kHeadingStart + kLongestDateLine +
                                     sizeof kHeadingMiddle + kLongestTimeLine + sizeof kHeadingEnd;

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

// Gathers the export in a page-aligned block and hands the stream whole
// blocks, which go straight to the file: one stream call per block instead of
// one per entry, and no copy into the stream's own buffer.
class BlockWriter {
public:
    explicit BlockWriter(std::FILE* stream) : file(stream), block(kStreamBufferBytes) {}

    void Put(const char* bytes, std::size_t count)
    {
        while (count > 0 && written) {
            if (block.size() == 0) {  // no memory for a block: through the stream's buffer
                written = std::fwrite(bytes, count, 1, file) == 1;
                return;
            }
            const std::size_t taken = std::min(count, block.size() - used);
            CopyBytes(block.data() + used, bytes, taken);
            used += taken;
            bytes += taken;
            count -= taken;
            if (used == block.size())
                Flush();
        }
    }

    bool Succeeding() const { return written; }

    // Hands over what is gathered; true when every write so far succeeded.
    bool Finish()
    {
        Flush();
        return written;
    }

private:
    void Flush()
    {
        if (used > 0 && written)
            written = std::fwrite(block.data(), used, 1, file) == 1;
        used = 0;
    }

    std::FILE* file;
    AlignedBlock block;
    std::size_t used = 0;
    bool written = true;
};

void WriteLoadedEntry(BlockWriter& writer)
{
    char heading[kHeadingRoom];
    writer.Put(heading,
               static_cast<std::size_t>(PutHeading(heading, theDiary.currentHeader) - heading));
    writer.Put(entryText, static_cast<std::size_t>(LoadedTextLength()));
    writer.Put(kSeparator, sizeof kSeparator - 1);
}

// The error marks of the diary's streams, cleared before the walk, tell of a
// read that failed during it.
void ClearStoreStreamErrors()
{
    if (theDiary.dataFile)
        std::clearerr(theDiary.dataFile);
    if (theDiary.indexFile)
        std::clearerr(theDiary.indexFile);
}

bool StoreStreamFailed()
{
    return (theDiary.dataFile && std::ferror(theDiary.dataFile)) ||
           (theDiary.indexFile && std::ferror(theDiary.indexFile));
}

}  // namespace

bool WriteDiaryText(std::FILE* out)
{
    BlockWriter writer(out);
    ClearStoreStreamErrors();
    if (theDiary.First() == 0) {
        do {
            // From a failed read on, every entry would come out blank or cut: none is written.
            if (theDiary.readFailed || StoreStreamFailed())
                break;
            WriteLoadedEntry(writer);
        } while (writer.Succeeding() && theDiary.Next() == 0);
    }
    const bool written = writer.Finish();
    // An entry that could not be read would be missing or blank in the file.
    return written && !theDiary.readFailed && !StoreStreamFailed();
}

ExportResult ExportDiaryToText(const char* fileName)
{
    // Written beside the old export and put in its place only when whole: a
    // failed export leaves the previous one as it was. Large blocks: the export
    // writes as many bytes as the whole data file holds.
    const ReplaceOutcome outcome =
        WriteBesideAndReplace(fileName, WriteDiaryText, StreamBuffering::Large);
    switch (outcome.failure) {
    case ReplaceFailure::None:
        return ExportResult::Written;
    case ReplaceFailure::CannotWrite:
        return ExportResult::WriteFailed;
    default:
        // The old name cannot be taken over (a folder, a read-only file): as if it
        // could not be created.
        return ExportResult::CannotCreate;
    }
}

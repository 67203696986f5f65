#include "tool/formats/new_diary.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <utility>

#include "store/byte_operations.h"
#include "store/file_handle.h"
#include "store/mood.h"
#include "store/stream_position.h"
#include "store/system_seams.h"
#include "tool/files/place_new_name.h"
#include "tool/inspect/placed_import.h"
#include "tool/inspect/diary_scan.h"
#include "tool/text/windows_1252.h"

namespace {

const std::string kContinued = "(continued) ";

std::string InFolder(const std::string& folder, const char* name)
{
    return (std::filesystem::path(folder) / name).string();
}

std::string Failed(const std::string& name, const char* what)
{
    return name + ": cannot " + what + " (" + std::strerror(errno ? errno : EIO) + ")";
}

std::string CharacterList(const std::vector<char32_t>& characters)
{
    std::string list;
    for (const char32_t c : characters) {
        char code[16];
        std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(c));
        list += (list.empty() ? "" : ", ") + ("\"" + Utf8Of(c) + "\" (" + code + ")");
    }
    return list;
}

}  // namespace

std::string WithCrLf(const std::string& text)
{
    std::string out;
    out.reserve(text.size() + text.size() / 32);
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\r') {
            out += "\r\n";
            if (i + 1 < text.size() && text[i + 1] == '\n')
                ++i;
        } else if (c == '\n') {
            out += "\r\n";
        } else {
            out += c;
        }
    }
    return out;
}

std::vector<std::string> SplitLongText(const std::string& text)
{
    std::vector<std::string> pieces;
    const auto limit = static_cast<std::size_t>(kMaxWrittenText);
    // What is left is "(continued) " (after the first piece) and the text from
    // `at`: only the text is searched, and nothing is copied but the pieces.
    std::size_t at = 0;
    for (;;) {
        const std::size_t prefix = pieces.empty() ? 0 : kContinued.size();
        if (prefix + (text.size() - at) <= limit)
            break;
        // The last break that leaves something of the text in the piece.
        // Searched back only as far as the piece reaches: a text without breaks stays linear.
        auto lastBefore = [&](const std::string& mark) {
            const std::size_t last = std::min(at + limit - prefix, text.size() - mark.size());
            for (std::size_t i = last; i > at; --i) {
                if (text.compare(i, mark.size(), mark) == 0)
                    return i;
            }
            return std::string::npos;
        };
        std::size_t cut = lastBefore("\r\n");
        std::size_t skip = 2;
        if (cut == std::string::npos) {
            cut = lastBefore(" ");
            skip = 1;
        }
        if (cut == std::string::npos) {
            cut = at + limit - prefix;
            skip = 0;
        }
        pieces.push_back((prefix ? kContinued : std::string()) + text.substr(at, cut - at));
        at = cut + skip;
    }
    pieces.push_back((pieces.empty() ? std::string() : kContinued) + text.substr(at));
    return pieces;
}

EntryHeader StampedHeader(const LocalStamp& stamp, Mood mood, std::int32_t textLength)
{
    EntryHeader header{};
    std::memcpy(header.magic, kEntryMagic, sizeof header.magic);
    header.date = EntryDateOf(stamp);
    header.scrambled = 1;
    header.hour = stamp.hour;
    header.minute = stamp.minute;
    header.second = stamp.second;
    header.mood = mood;
    header.headerLength = kHeaderLength;
    header.textLength = textLength;
    return header;
}

NewDiary::NewDiary(std::string intoFolder, bool replace, bool intoSealedDiary)
    : folder(std::move(intoFolder)), replaceUnstorable(replace), intoSealed(intoSealedDiary)
{}

NewDiary::~NewDiary()
{
    if (staging)
        std::fclose(staging);
    staging = nullptr;
    RemoveFiles();
    std::error_code ignored;
    if (!stagingFolder.empty() && !finished)
        std::filesystem::remove_all(stagingFolder, ignored);  // ours alone
}

void NewDiary::RemoveFiles()
{
    for (const std::string& name : newFiles) {
        std::error_code ignored;
        std::filesystem::remove(name, ignored);
    }
    newFiles.clear();
}

std::FILE* NewDiary::CreateBeside(const char* diaryFile)
{
    std::string name;
    errno = 0;
    std::FILE* file = CreateBesideDiskFile(InFolder(writeFolder, diaryFile), name);
    if (file)
        newFiles.push_back(name);
    return file;
}

std::string NewDiary::Open()
{
    namespace fs = std::filesystem;
    std::error_code error;
    writeFolder = folder;
    const fs::file_status status = fs::status(folder, error);
    // An import into it that a kill stopped after it was decided comes first.
    if (fs::is_directory(status)) {
        if (std::string unfinished = FinishDecidedImports(folder); !unfinished.empty())
            return folder + ": an earlier import into it cannot be finished: " + unfinished;
    }
    // Into a sealed diary the entries are only staged here, beside its files.
    if (intoSealed) {
        staging = CreateBeside(kDataFile);
        return staging ? "" : Failed(folder, "write there");
    }
    for (const char* name : {kDataFile, kIndexFile}) {
        if (fs::exists(status) && fs::exists(InFolder(folder, name), error))
            return InFolder(folder, name) + ": already there; import into a folder without a diary";
    }
    // A folder holding other files gets the new diary from a staging folder
    // inside it, decided in one step (tool/inspect/placed_import.h).
    if (fs::is_directory(status) && !fs::is_empty(folder, error)) {
        stagingFolder = ImportStagingIn(folder).string();
        stagingInside = true;
        if (!fs::create_directory(stagingFolder, error) ||
            !FlushDiskFolder(InFolder(stagingFolder, kDataFile).c_str())) {
            stagingFolder.clear();
            return folder + ": cannot write the new diary there (" +
                   (error ? error.message() : std::string(std::strerror(errno))) + ")";
        }
        fs::permissions(stagingFolder, fs::perms::owner_all, fs::perm_options::replace, error);
        folderOnInterrupt = std::make_unique<RemovedOnInterrupt>(stagingFolder, true);
        writeFolder = stagingFolder;
    }
    // A new folder, or an empty one, is made whole beside it and then takes its name.
    if (!fs::exists(status) || (fs::is_directory(status) && fs::is_empty(folder, error))) {
        replacesEmptyFolder = fs::exists(status);
        fs::path target = fs::absolute(folder, error).lexically_normal();
        if (!target.has_filename())
            target = target.parent_path();
        fs::create_directories(target.parent_path(), error);
        stagingFolder = TemporaryNameBeside(target);
        if (error || !fs::create_directory(stagingFolder, error) ||
            !FlushDiskFolder(InFolder(stagingFolder, kDataFile).c_str())) {
            stagingFolder.clear();
            return folder + ": cannot make the folder (" +
                   (error ? error.message() : std::string(std::strerror(errno))) + ")";
        }
        folderOnInterrupt = std::make_unique<RemovedOnInterrupt>(stagingFolder, true);
        writeFolder = stagingFolder;
    }
    staging = CreateBeside(kDataFile);
    if (!staging)
        return Failed(folder, "write the new diary there");
    return {};
}

void NewDiary::Stage(const EntryHeader& header, const char* text, std::size_t length,
                     std::int64_t stamp)
{
    if (!failure.empty())
        return;
    const bool written = std::fwrite(&header, kHeaderLength, 1, staging) == 1 &&
                         (length == 0 || std::fwrite(text, length, 1, staging) == 1);
    if (!written) {
        failure = Failed(folder, "write the new diary there");
        return;
    }
    const std::uint64_t order = newestFirst ? (std::uint64_t{1} << 62) - taken : taken;
    placed.push_back({stamp, order, stagedBytes, static_cast<std::int32_t>(length)});
    stagedBytes += kHeaderLength + static_cast<std::int64_t>(length);
    ++report.written;
}

void NewDiary::StageText(const LocalStamp& stamp, Mood mood, const std::string& text)
{
    std::string scrambled(text.size(), '\0');
    ScrambleCopy(scrambled.data(), text.data(), text.size());
    Stage(StampedHeader(stamp, mood, static_cast<std::int32_t>(text.size())), scrambled.data(),
          scrambled.size(), SecondsOfStamp(stamp));
}

void NewDiary::Take(SourceEntry& entry)
{
    ++report.read;
    ++taken;
    if (!failure.empty())
        return;
    if (!IsStorableStamp(entry.stamp)) {
        failure = entry.where + ": " + StampText(entry.stamp) + " is not a date an entry can carry";
        return;
    }
    if (!FindMoodFace(entry.mood)) {
        failure = entry.where + ": mood " + std::to_string(entry.mood) + " is not -2 to +2";
        return;
    }
    std::vector<char32_t> unstorable;
    const std::optional<std::string> bytes = Utf8ToWindows1252(entry.text, '?', &unstorable);
    if (!bytes) {
        failure = entry.where + ": the text is not UTF-8";
        return;
    }
    if (!unstorable.empty()) {
        report.replaced += unstorable.size();
        report.unstorable.push_back(ShownStampText(entry.stamp) + " (" + entry.where +
                                    "): " + CharacterList(unstorable));
    }
    const std::vector<std::string> pieces = SplitLongText(WithCrLf(*bytes));
    if (pieces.size() > 1)
        ++report.splitTexts;
    for (const std::string& piece : pieces)
        StageText(entry.stamp, entry.mood, piece);
}

void NewDiary::Skip(const std::string& why)
{
    ++report.read;
    ++taken;
    report.skipped.push_back(why);
}

void NewDiary::ZoneNotFound(const std::string& zone) { ++report.zonesNotFound[zone]; }

bool HoldsSealedDiary(const std::string& folder)
{
    std::error_code error;
    if (std::filesystem::exists(
            std::filesystem::symlink_status(InFolder(folder, kKeyFileName), error)))
        return true;
    const std::string dataName = InFolder(folder, kDataFile);
    if (!std::filesystem::is_regular_file(dataName, error))
        return false;
    const FileHandle data = OpenFile(dataName, "rb");
    char head[sizeof kSealedDataMagic] = {};
    return data && std::fread(head, 1, sizeof head, data.get()) == sizeof head &&
           std::memcmp(head, kSealedDataMagic, sizeof head) == 0;
}

// Every entry of a sealed diary opened with its key, taken as the program
// would have saved it in a plain diary: the new diary is plain.
std::string NewDiary::MergeSealed(const std::string& from, const DiaryKey& key)
{
    const std::string indexName = InFolder(from, kIndexFile);
    const std::string dataName = InFolder(from, kDataFile);
    errno = 0;
    const FileHandle indexFile = OpenFile(indexName, "rb");
    if (!indexFile)
        return Failed(indexName, "open it");
    const FileHandle dataFile = OpenFile(dataName, "rb");
    if (!dataFile)
        return Failed(dataName, "open it");
    unsigned char head[kSealedDataHeaderBytes] = {};
    unsigned char id[kDiaryIdBytes] = {};
    if (std::fread(head, 1, sizeof head, dataFile.get()) != sizeof head ||
        !ReadSealedDataHeader(head, sizeof head, id) || std::memcmp(id, key.Id(), sizeof id) != 0)
        return dataName + ": its header is damaged, or names another diary than its " +
               kKeyFileName + ": no entry can be opened";
    // The store's own opening, with this diary's key whichever the store uses.
    const DiaryKey* inUse = DiaryKeyInUse();
    UseDiaryKey(&key);
    SealedDiary sealed;
    sealed.Recognise(head, sizeof head, true);
    UseDiaryKey(inUse);
    std::vector<char> frame(kLongestEntryFrame);
    std::vector<char> text(static_cast<std::size_t>(kMaxReadText));
    IndexRecord record{};
    std::size_t number = 0;
    std::size_t got = 0;
    while ((got = std::fread(&record, 1, kIndexRecordLength, indexFile.get())) > 0) {
        const std::string where = indexName + ": entry " + std::to_string(++number);
        if (got < static_cast<std::size_t>(kIndexRecordLength)) {
            Skip(where + ": a record cut short");
            break;
        }
        const std::size_t length = SealedDiary::FrameLength(record);
        IndexRecord atItsPlace = record;
        SealedDiary::MarkIfMisplaced(atItsPlace,
                                     static_cast<std::int32_t>((number - 1) * kIndexRecordLength));
        EntryHeader header{};
        const char* plain = nullptr;
        std::size_t textBytes = 0;
        if (length == 0 || std::memcmp(&atItsPlace, &record, sizeof record) != 0 ||
            !SeekStreamTo(dataFile.get(), record.offset) ||
            std::fread(frame.data(), 1, length, dataFile.get()) != length ||
            !sealed.Open(record, frame.data(), length, header, plain, textBytes)) {
            Skip(where + ": damaged (it does not open with the diary's key)");
            continue;
        }
        const std::optional<LocalStamp> stamp = StampOfHeader(header);
        if (!stamp) {
            Skip(where + ": no date and time in its header");
            continue;
        }
        ScrambleCopy(text.data(), plain, textBytes);
        header.scrambled = 1;
        ++report.read;
        ++taken;
        Stage(header, text.data(), textBytes, SecondsOfStamp(*stamp));
    }
    WipeSecret(text.data(), text.size());
    WipeSecret(frame.data(), frame.size());
    if (std::ferror(indexFile.get()) != 0)
        return indexName + ": cannot read it";
    return failure;
}

std::string NewDiary::Merge(const std::string& from, const DiaryKey* key)
{
    if (key)
        return MergeSealed(from, *key);
    // Read as a plain one, a sealed diary would give nothing but skipped entries.
    if (HoldsSealedDiary(from))
        return from + ": a sealed diary: give its passphrase to take its entries";
    const std::string indexName = InFolder(from, kIndexFile);
    const std::string dataName = InFolder(from, kDataFile);
    errno = 0;
    const FileHandle indexFile = OpenFile(indexName, "rb");
    if (!indexFile)
        return Failed(indexName, "open it");
    const FileHandle dataFile = OpenFile(dataName, "rb");
    if (!dataFile)
        return Failed(dataName, "open it");
    std::FILE* const index = indexFile.get();
    std::FILE* const data = dataFile.get();
    std::vector<char> text(static_cast<std::size_t>(kMaxReadText));
    IndexRecord record{};
    std::size_t number = 0;
    std::size_t got = 0;
    while ((got = std::fread(&record, 1, kIndexRecordLength, index)) > 0) {
        ++number;
        const std::string where = indexName + ": entry " + std::to_string(number);
        if (got < static_cast<std::size_t>(kIndexRecordLength)) {
            Skip(where + ": a record cut short");
            break;
        }
        EntryHeader header{};
        const bool headerRead = record.offset >= 0 &&
                                std::fseek(data, record.offset, SEEK_SET) == 0 &&
                                std::fread(&header, kHeaderLength, 1, data) == 1;
        if (!headerRead || header.headerLength != kHeaderLength || header.textLength < 0 ||
            header.textLength > kMaxReadText || header.textLength != record.textLength) {
            Skip(where + ": no whole entry where the index points");
            continue;
        }
        const std::optional<LocalStamp> stamp = StampOfHeader(header);
        if (!stamp) {
            Skip(where + ": no date and time in its header");
            continue;
        }
        const auto length = static_cast<std::size_t>(header.textLength);
        if (length > 0 && std::fread(text.data(), length, 1, data) != 1) {
            Skip(where + ": its text is cut short");
            continue;
        }
        ++report.read;
        ++taken;
        Stage(header, text.data(), length, SecondsOfStamp(*stamp));
    }
    if (std::ferror(index) != 0)
        return indexName + ": cannot read it";
    return failure;
}

void NewDiary::Sort()
{
    std::stable_sort(placed.begin(), placed.end(), [](const Placed& a, const Placed& b) {
        return a.stamp != b.stamp ? a.stamp < b.stamp : a.order < b.order;
    });
}

std::string NewDiary::ForEachSorted(
    const std::function<void(const EntryHeader&, const char*, std::size_t)>& take)
{
    if (std::string why = CanFinish(); !why.empty())
        return why;
    Sort();
    std::vector<char> entry(static_cast<std::size_t>(kHeaderLength + kMaxReadText));
    if (std::fflush(staging) != 0)
        return Failed(folder, "write there");
    for (const Placed& one : placed) {
        const auto length = static_cast<std::size_t>(kHeaderLength + one.textLength);
        if (!SeekStreamTo(staging, one.offset) || std::fread(entry.data(), length, 1, staging) != 1)
            return Failed(folder, "read back what was staged there");
        EntryHeader header;
        std::memcpy(&header, entry.data(), sizeof header);
        take(header, entry.data() + kHeaderLength, static_cast<std::size_t>(one.textLength));
    }
    return {};
}

std::string NewDiary::WriteSorted()
{
    Sort();
    FileHandle dataFile(CreateBeside(kDataFile));
    if (!dataFile)
        return Failed(folder, "write the new diary there");
    const std::string dataName = newFiles.back();
    FileHandle indexFile(CreateBeside(kIndexFile));
    if (!indexFile)
        return Failed(folder, "write the new diary there");
    std::FILE* const data = dataFile.get();
    std::FILE* const index = indexFile.get();
    const std::string indexName = newFiles.back();
    std::vector<char> entry(static_cast<std::size_t>(kHeaderLength + kMaxReadText));
    std::int64_t offset = 0;
    std::int64_t stagingAt = -1;
    bool written = std::fflush(staging) == 0;
    for (const Placed& one : placed) {
        if (!written)
            break;
        const auto length = static_cast<std::size_t>(kHeaderLength + one.textLength);
        if (offset > INT32_MAX - static_cast<std::int64_t>(length))
            return "too many entries for one diary (its files would pass 2 GB)";
        if (stagingAt != one.offset && !SeekStreamTo(staging, one.offset))
            written = false;
        written = written && std::fread(entry.data(), length, 1, staging) == 1;
        stagingAt = one.offset + static_cast<std::int64_t>(length);
        EntryHeader header;
        std::memcpy(&header, entry.data(), sizeof header);
        IndexRecord record{};
        record.date = header.date;
        record.headerLength = header.headerLength;
        record.textLength = header.textLength;
        record.offset = static_cast<std::int32_t>(offset);
        written = written && std::fwrite(entry.data(), length, 1, data) == 1 &&
                  std::fwrite(&record, kIndexRecordLength, 1, index) == 1;
        offset += static_cast<std::int64_t>(length);
    }
    written = FlushToDisk(data) && written && !std::ferror(data);
    written = FlushToDisk(index) && written && !std::ferror(index);
    written = CloseFile(dataFile) && written;
    written = CloseFile(indexFile) && written;
    if (!written)
        return Failed(folder, "write the new diary there");
    // The data file first: a diary whose index is missing still shows nothing half made.
    if (!ReplaceDiskFile(dataName.c_str(), InFolder(writeFolder, kDataFile).c_str()))
        return Failed(InFolder(folder, kDataFile), "put it in place");
    if (!ReplaceDiskFile(indexName.c_str(), InFolder(writeFolder, kIndexFile).c_str())) {
        const std::string why = Failed(InFolder(folder, kIndexFile), "put it in place");
        RemoveDiskFile(InFolder(writeFolder, kDataFile).c_str());
        return why;
    }
    if (stagingFolder.empty())
        return {};
    // Both files are on the disk under their names, the entries' staging file
    // gone: the folder takes its own name in one step.
    std::fclose(staging);
    staging = nullptr;
    RemoveFiles();
    if (!FlushFolder(stagingFolder))
        return Failed(folder, "write the new diary there");
    if (stagingInside)
        return PlaceStagedImport(stagingFolder, folder);
    return replacesEmptyFolder ? PlaceOverEmptyFolder(stagingFolder, folder)
                               : PlaceUnderNewName(stagingFolder, folder);
}

std::string NewDiary::CanFinish() const
{
    if (!failure.empty())
        return failure;
    if (!report.unstorable.empty() && !replaceUnstorable)
        return "characters that Windows-1252 cannot hold (--replace-unstorable saves them as "
               "\"?\"): nothing was written";
    if (placed.empty())
        return "no entries to write: nothing was written";
    return {};
}

std::string NewDiary::Finish()
{
    if (std::string why = CanFinish(); !why.empty())
        return why;
    std::string why = WriteSorted();
    finished = why.empty();
    if (finished) {
        folderOnInterrupt.reset();
        stagingFolder.clear();
    }
    return why;
}

// The sealed format on its own: key file, frames and index records, read back
// the way docs/sealed.md says a reader must.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "sealed/diary_key.h"
#include "sealed/sealed_entry.h"

namespace {

constexpr char kPassphrase[] = "correct horse";
const KdfParameters kFast{10, 1};  // the lowest a key file may hold: fast tests

std::string Text(const unsigned char* bytes, std::size_t size)
{
    return std::string(reinterpret_cast<const char*>(bytes), size);
}

// A small sealed diary in memory: the three files' bytes.
struct SealedFiles {
    std::string key, data, index;
};

SealedFiles MakeDiary(const std::vector<std::string>& contents, DiaryKey& key)
{
    key.MakeNew();
    SealedFiles files;
    files.key = WrapDiaryKey(key, kPassphrase, sizeof kPassphrase - 1, kFast);
    unsigned char header[kSealedDataHeaderBytes];
    MakeSealedDataHeader(key, header);
    files.data = Text(header, sizeof header);
    EntrySealer sealer(key);
    std::uint32_t ordinal = 0;
    for (const std::string& content : contents) {
        std::vector<unsigned char> frame(SealedFrameLength(content.size()));
        const auto offset = static_cast<std::int32_t>(files.data.size());
        EXPECT_TRUE(sealer.Seal(ordinal, static_cast<std::uint64_t>(offset), content.data(),
                                content.size(), frame.data()));
        files.data += Text(frame.data(), frame.size());
        unsigned char record[kSealedIndexRecordBytes];
        MakeSealedIndexRecord(ordinal++, static_cast<std::uint32_t>(frame.size()), offset, record);
        files.index += Text(record, sizeof record);
    }
    return files;
}

// Each record's content, or "<damaged>"; the whole diary refused: empty.
std::vector<std::string> ReadDiary(const SealedFiles& files)
{
    DiaryKey key;
    if (OpenKeyFile(files.key, kPassphrase, sizeof kPassphrase - 1, key) != KeyFileOutcome::Opened)
        return {};
    unsigned char id[kDiaryIdBytes];
    const auto* data = reinterpret_cast<const unsigned char*>(files.data.data());
    if (!ReadSealedDataHeader(data, files.data.size(), id) ||
        std::memcmp(id, key.Id(), sizeof id) != 0)
        return {};
    EntrySealer sealer(key);
    std::vector<std::string> read;
    for (std::size_t at = 0; at + kSealedIndexRecordBytes <= files.index.size();
         at += kSealedIndexRecordBytes) {
        const SealedIndexFields record =
            ReadSealedIndexRecord(reinterpret_cast<const unsigned char*>(files.index.data()) + at);
        const auto ordinal = static_cast<std::uint32_t>(at / kSealedIndexRecordBytes);
        const auto offset = static_cast<std::size_t>(record.offset);
        long size = -1;
        std::vector<unsigned char> content(record.frameLength);
        if (record.valid && record.ordinal == ordinal && record.offset >= 0 &&
            offset + record.frameLength <= files.data.size())
            size = sealer.Open(ordinal, offset, data + offset, record.frameLength, content.data());
        read.push_back(size < 0 ? "<damaged>"
                                : Text(content.data(), static_cast<std::size_t>(size)));
    }
    return read;
}

const std::vector<std::string> kContents = {"Fri Jan 02 1998 first day", "", std::string(200, 'x')};

TEST(SealedFormat, RoundTripsEntriesOfEveryLength)
{
    std::vector<std::string> contents = kContents;
    for (std::size_t size : {59u, 60u, 61u, 124u, 4142u})
        contents.push_back(std::string(size, 'q'));
    DiaryKey key;
    EXPECT_EQ(ReadDiary(MakeDiary(contents, key)), contents);
}

TEST(SealedFormat, LengthsShowOnlyInStepsOf64)
{
    for (std::size_t size = 0; size < 300; ++size) {
        const std::size_t body = SealedFrameLength(size) - kFramePrefixBytes - kTagBytes;
        EXPECT_EQ(body % kPaddingStep, 0u);
        EXPECT_LT(body - (4 + size), kPaddingStep);
    }
}

TEST(SealedFormat, KeyFileTellsAWrongPassphraseFromDamage)
{
    DiaryKey key;
    key.MakeNew();
    const std::string file = WrapDiaryKey(key, kPassphrase, sizeof kPassphrase - 1, kFast);
    ASSERT_EQ(file.size(), kKeyFileBytes);
    EXPECT_TRUE(KeyFileIntact(file));
    DiaryKey opened;
    EXPECT_EQ(OpenKeyFile(file, "wrong", 5, opened), KeyFileOutcome::WrongPassphrase);
    EXPECT_EQ(OpenKeyFile(file, "", 0, opened), KeyFileOutcome::WrongPassphrase);
    ASSERT_EQ(OpenKeyFile(file, kPassphrase, sizeof kPassphrase - 1, opened),
              KeyFileOutcome::Opened);
    EXPECT_EQ(std::memcmp(opened.Key(), key.Key(), kSealedKeyBytes), 0);
    EXPECT_EQ(std::memcmp(opened.Id(), key.Id(), kDiaryIdBytes), 0);
    EXPECT_EQ(OpenKeyFile(file.substr(1), kPassphrase, sizeof kPassphrase - 1, opened),
              KeyFileOutcome::Damaged);
}

TEST(SealedFormat, RewrappingKeepsTheKeyUnderTheNewPassphraseOnly)
{
    DiaryKey key;
    key.MakeNew();
    const std::string first = WrapDiaryKey(key, kPassphrase, sizeof kPassphrase - 1, kFast);
    const std::string second = WrapDiaryKey(key, "new one", 7, KdfParameters{11, 1});
    EXPECT_NE(first.substr(kKeyFileSaltAt), second.substr(kKeyFileSaltAt));
    EXPECT_EQ(KeyFileParameters(second).logN, 11);
    DiaryKey opened;
    EXPECT_EQ(OpenKeyFile(second, kPassphrase, sizeof kPassphrase - 1, opened),
              KeyFileOutcome::WrongPassphrase);
    ASSERT_EQ(OpenKeyFile(second, "new one", 7, opened), KeyFileOutcome::Opened);
    EXPECT_EQ(std::memcmp(opened.Key(), key.Key(), kSealedKeyBytes), 0);
}

TEST(SealedFormat, AFlippedByteAnywhereRefusesWhatItBelongsTo)
{
    DiaryKey key;
    const SealedFiles files = MakeDiary(kContents, key);
    std::vector<std::string> damaged = kContents;
    for (std::string SealedFiles::*file :
         {&SealedFiles::key, &SealedFiles::data, &SealedFiles::index}) {
        for (std::size_t at = 0; at < (files.*file).size(); ++at) {
            SealedFiles changed = files;
            (changed.*file)[at] = static_cast<char>((changed.*file)[at] ^ 0x01);
            const std::vector<std::string> read = ReadDiary(changed);
            SCOPED_TRACE(at);
            if (file == &SealedFiles::key || (file == &SealedFiles::data && at < 32)) {
                EXPECT_TRUE(read.empty());  // the whole diary refused
                continue;
            }
            ASSERT_EQ(read.size(), kContents.size());
            int refused = 0;
            for (std::size_t i = 0; i < read.size(); ++i) {
                if (read[i] == "<damaged>")
                    ++refused;
                else
                    EXPECT_EQ(read[i], kContents[i]);
            }
            EXPECT_EQ(refused, 1);
        }
    }
}

TEST(SealedFormat, EntriesMovedSwappedRepeatedOrForeignAreRefused)
{
    DiaryKey key;
    const SealedFiles files = MakeDiary(kContents, key);
    const std::string record0 = files.index.substr(0, 28), record1 = files.index.substr(28, 28);

    SealedFiles swapped = files;  // the records of entries 0 and 1 swapped
    swapped.index = record1 + record0 + files.index.substr(56);
    EXPECT_EQ(ReadDiary(swapped),
              (std::vector<std::string>{"<damaged>", "<damaged>", kContents[2]}));

    SealedFiles repeated = files;  // record 0's entry pointed at again by record 1, ordinal mended
    std::string again = record0;
    again[4] = 1;
    repeated.index = record0 + again + files.index.substr(56);
    EXPECT_EQ(ReadDiary(repeated),
              (std::vector<std::string>{kContents[0], "<damaged>", kContents[2]}));

    SealedFiles moved = files;  // entry 2's frame moved 64 bytes on, its record mended
    const SealedIndexFields last =
        ReadSealedIndexRecord(reinterpret_cast<const unsigned char*>(files.index.data()) + 56);
    moved.data = files.data.substr(0, static_cast<std::size_t>(last.offset)) +
                 std::string(64, '\0') + files.data.substr(static_cast<std::size_t>(last.offset));
    unsigned char record[kSealedIndexRecordBytes];
    MakeSealedIndexRecord(2, last.frameLength, last.offset + 64, record);
    moved.index = files.index.substr(0, 56) + Text(record, sizeof record);
    EXPECT_EQ(ReadDiary(moved),
              (std::vector<std::string>{kContents[0], kContents[1], "<damaged>"}));

    // Another diary under the same passphrase: its entry put in place of ours.
    DiaryKey otherKey;
    const SealedFiles other = MakeDiary(kContents, otherKey);
    SealedFiles foreign = files;
    foreign.data = files.data.substr(0, 32) + other.data.substr(32);
    foreign.index = other.index;
    EXPECT_EQ(ReadDiary(foreign), (std::vector<std::string>(3, "<damaged>")));
}

TEST(SealedFormat, TwoSealsAtOnePlaceUseDifferentNonces)
{
    DiaryKey key;
    key.MakeNew();
    EntrySealer sealer(key);
    const std::string text = "the same text twice";
    std::vector<unsigned char> first(SealedFrameLength(text.size())), second(first.size());
    ASSERT_TRUE(sealer.Seal(7, 1000, text.data(), text.size(), first.data()));
    ASSERT_TRUE(sealer.Seal(7, 1000, text.data(), text.size(), second.data()));
    EXPECT_NE(Text(first.data() + 12, kNonceBytes), Text(second.data() + 12, kNonceBytes));
    EXPECT_NE(Text(first.data() + kFramePrefixBytes, first.size() - kFramePrefixBytes),
              Text(second.data() + kFramePrefixBytes, second.size() - kFramePrefixBytes));
}

TEST(SealedFormat, NoContentShowsInAnySealedFile)
{
    const std::vector<std::string> contents = {"Wed Dec 24 2026 14:03:05 mood 3 secret words",
                                               "Thu Dec 25 2026 quiet day"};
    DiaryKey key;
    const SealedFiles files = MakeDiary(contents, key);
    for (const std::string& file : {files.key, files.data, files.index}) {
        for (const char* piece : {"Wed", "Dec", "2026", "14:03", "secret", "quiet", "mood"})
            EXPECT_EQ(file.find(piece), std::string::npos) << piece;
    }
}

}  // namespace

#include "store/sealed_diary.h"

#include <cstdio>
#include <system_error>
#include <filesystem>

#include "store/system_seams.h"

#include <cstring>

namespace {

const DiaryKey* keyInUse = nullptr;

}  // namespace

void UseDiaryKey(const DiaryKey* key) { keyInUse = key; }

const DiaryKey* DiaryKeyInUse() { return keyInUse; }

SealedDiary::~SealedDiary() { WipeSecret(content.data(), content.size()); }

void SealedDiary::Recognise(const unsigned char* head, std::size_t size, bool keyFileBeside)
{
    sealer.reset();
    WipeSecret(content.data(), content.size());
    // A key file beside makes the diary sealed whatever its data file starts
    // with (a damaged header is then no plain diary); an empty data file there
    // is a sealed diary with no entries yet.
    const bool sealedHead =
        size >= sizeof kSealedDataMagic && std::memcmp(head, kSealedDataMagic, 8) == 0;
    if (!sealedHead && !keyFileBeside) {
        state = State::Plain;
        return;
    }
    unsigned char id[kDiaryIdBytes] = {};
    if (size > 0 && !ReadSealedDataHeader(head, size, id)) {
        state = State::Damaged;
        return;
    }
    if (!keyInUse || (size > 0 && std::memcmp(id, keyInUse->Id(), sizeof id) != 0)) {
        state = State::Locked;
        return;
    }
    sealer = std::make_unique<EntrySealer>(*keyInUse);
    content.assign(kLongestEntryFrame, 0);
    state = sealer->Ready() ? State::Open : State::Locked;
}

void SealedDiary::DataHeader(unsigned char out[kSealedDataHeaderBytes]) const
{
    MakeSealedDataHeader(sealer->Key(), out);
}

bool SealedDiary::Seal(std::uint32_t ordinal, std::int64_t offset, const EntryHeader& header,
                       const char* plainText, std::size_t textSize,
                       std::vector<unsigned char>& frame)
{
    if (state != State::Open)
        return false;
    frame.resize(SealedFrameLength(kHeaderLength + textSize));
    return sealer->Seal(ordinal, static_cast<std::uint64_t>(offset), &header, kHeaderLength,
                        plainText, textSize, frame.data());
}

namespace {

SealedIndexFields FieldsOf(const IndexRecord& record)
{
    unsigned char raw[kSealedIndexRecordBytes];
    std::memcpy(raw, &record, sizeof raw);
    return ReadSealedIndexRecord(raw);
}

}  // namespace

void SealedDiary::MarkIfMisplaced(IndexRecord& record, std::int32_t position)
{
    const SealedIndexFields fields = FieldsOf(record);
    if (fields.valid && fields.offset >= 0 &&
        fields.ordinal == static_cast<std::uint32_t>(position) / kSealedIndexRecordBytes)
        return;
    // Spoilt, and pointing somewhere: a step onto it then loads a damaged
    // entry instead of keeping the one before, which belongs to another place.
    record.date.weekday[0] = 0;
    if (record.offset < 0)
        record.offset = 0;
}

std::size_t SealedDiary::FrameLength(const IndexRecord& record)
{
    const SealedIndexFields fields = FieldsOf(record);
    if (!fields.valid || fields.offset < static_cast<std::int32_t>(kSealedDataHeaderBytes) ||
        fields.frameLength > kLongestEntryFrame)
        return 0;
    return fields.frameLength;
}

bool SealedDiary::Open(const IndexRecord& record, const char* frame, std::size_t frameSize,
                       EntryHeader& header, const char*& text, std::size_t& textBytes)
{
    header = EntryHeader{};
    text = nullptr;
    textBytes = 0;
    if (state != State::Open || frameSize == 0 || frameSize != FrameLength(record))
        return false;
    const long size =
        sealer->Open(FieldsOf(record).ordinal, static_cast<std::uint64_t>(record.offset),
                     reinterpret_cast<const unsigned char*>(frame), frameSize, content.data());
    EntryHeader opened;
    if (size < kHeaderLength)
        return false;
    std::memcpy(&opened, content.data(), kHeaderLength);
    // The entry's own lengths must be the frame's: anything else is no entry we wrote.
    if (!HasEntryMagic(opened.magic) || opened.headerLength != kHeaderLength ||
        opened.scrambled != 0 || opened.textLength != size - kHeaderLength ||
        opened.textLength > kMaxReadText)
        return false;
    header = opened;
    text = reinterpret_cast<const char*>(content.data()) + kHeaderLength;
    textBytes = static_cast<std::size_t>(opened.textLength);
    return true;
}

bool ReadKeyFileHere(std::string& bytes)
{
    std::FILE* file = OpenDiskFile(kKeyFileName, "rb");
    if (!file)
        return false;
    char block[kKeyFileBytes + 1];
    const std::size_t size = std::fread(block, 1, sizeof block, file);
    std::fclose(file);
    bytes.assign(block, size);
    return true;
}

bool SealedDiaryHere()
{
    if (std::FILE* key = OpenDiskFile(kKeyFileName, "rb")) {
        std::fclose(key);
        return true;
    }
    // Only a file can hold the header (a pipe in its place would never answer).
    std::error_code error;
    if (!std::filesystem::is_regular_file(kDataFile, error))
        return false;
    char head[sizeof kSealedDataMagic] = {};
    std::FILE* data = OpenDiskFile(kDataFile, "rb");
    if (!data)
        return false;
    const bool sealed = std::fread(head, 1, sizeof head, data) == sizeof head &&
                        std::memcmp(head, kSealedDataMagic, sizeof head) == 0;
    std::fclose(data);
    return sealed;
}

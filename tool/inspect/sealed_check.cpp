#include "tool/inspect/sealed_check.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "store/mood.h"
#include "store/sealed_diary.h"
#include "tool/inspect/problem_list.h"
#include "tool/inspect/sealed_files.h"
#include "tool/inspect/walk_stop.h"
#include "tool/text/number_text.h"

namespace {

SealedKeySource& KeySource()
{
    static SealedKeySource source;
    return source;
}

constexpr const char* kKeyFileProblems = "key file problems";
constexpr const char* kHeaderProblems = "damaged data file headers";
constexpr const char* kStrayBytes = "stretches of bytes that belong to no frame";
constexpr const char* kBadRecords = "damaged index records";
constexpr const char* kMisplaced = "records that point at no frame of their own";
constexpr const char* kUnindexed = "frames that are not in the index";
constexpr const char* kDamagedEntries = "entries that do not open";
constexpr const char* kBadContents = "entries whose content is damaged";

std::string At(std::int64_t offset) { return "byte " + WithThousands(offset); }

std::string Span(std::int64_t start, std::int64_t end)
{
    return "bytes " + WithThousands(start) + " to " + WithThousands(end - 1) + " (" +
           CountOf(end - start, "byte", "bytes") + ")";
}

std::string RecordLine(std::size_t k)
{
    return std::string(kIndexFile) + ": " + RecordsAt(static_cast<std::int64_t>(k), 1) + ": ";
}

std::string EntryName(std::size_t k, std::int64_t offset)
{
    return "entry " + WithThousands(static_cast<std::int64_t>(k) + 1) + " (the frame at " +
           At(offset) + " of " + kDataFile + ")";
}

// What the frames and records say of each other; `shown[i]` is set for the
// frames an index record points at as its own.
class SealedChecker {
public:
    SealedChecker(const LoadedSealedDiary& loaded, ProblemList& list, CheckReport& out,
                  WalkStop& stop)
        : diary(loaded),
          problems(list),
          report(out),
          walk(stop),
          indexed(loaded.frames.size(), false)
    {}

    void CheckFiles();
    void CheckRecords();
    void CheckFrames();
    void Authenticate(const DiaryKey& key, const SealedDataPass& pass);

private:
    std::size_t FrameIndex(const SealedFrame* frame) const
    {
        return static_cast<std::size_t>(frame - diary.frames.data());
    }

    const LoadedSealedDiary& diary;
    ProblemList& problems;
    CheckReport& report;
    WalkStop& walk;
    std::vector<bool> indexed;
    std::int64_t lastIndexedEnd = kSealedDataHeaderBytes;
};

void SealedChecker::CheckFiles()
{
    if (const std::string key = KeyFileProblem(diary); !key.empty())
        problems.Add(kKeyFileProblems, [&] { return key; });
    if (!diary.headerDefect.empty())
        problems.Add(kHeaderProblems, [&] {
            return std::string(kDataFile) + ": its header (the first 32 bytes) is damaged (" +
                   diary.headerDefect + "): no entry of this sealed diary can be opened";
        });
    if (diary.idDiffers)
        problems.Add(kHeaderProblems, [&] {
            return std::string(kDataFile) + ": its header names another diary than " +
                   kKeyFileName + ": no entry can be opened with this key file";
        });
    if (diary.indexMissing) {
        problems.Add("missing index files", [] {
            return std::string(kIndexFile) + ": missing (the program shows an empty diary)";
        });
    } else if (const std::int64_t torn = diary.TornBytes()) {
        problems.Add("cut records", [&] {
            return std::string(kIndexFile) + ": not a multiple of 28 bytes (cut record at " +
                   At(diary.indexSize - torn) + ")";
        });
    }
    const std::int64_t read = diary.readRecords;
    if (const std::int64_t beyond = diary.BeyondFrames()) {
        problems.Add(kBadRecords, [&] {
            return std::string(kIndexFile) + ": " + RecordsAt(read - beyond, beyond) +
                   ": more records than the data file holds frames for (damaged)";
        });
    }
    if (const std::int64_t unread = diary.RecordCount() - read) {
        problems.Add("torn tails", [&] {
            return std::string(kIndexFile) + ": " + RecordsAt(read, unread) + " at the end " +
                   (unread == 1 ? "begins" : "begin") +
                   " with a zero byte, as a save cut short leaves them: the program does not "
                   "read them";
        });
    }
}

void SealedChecker::CheckRecords()
{
    for (std::size_t k = 0; k < diary.records.size() && !walk.Step(); ++k) {
        const SealedIndexFields& record = diary.records[k];
        if (const SealedFrame* frame = diary.OwnFrame(k)) {
            indexed[FrameIndex(frame)] = true;
            lastIndexedEnd = std::max(lastIndexedEnd, frame->offset + frame->length);
            continue;
        }
        if (!record.valid) {
            problems.Add(kBadRecords, [&] {
                return RecordLine(k) +
                       "damaged (not a sealed diary's index record): the program shows its entry "
                       "as damaged";
            });
            continue;
        }
        if (record.ordinal != k) {
            problems.Add(kBadRecords, [&] {
                return RecordLine(k) + "holds the number of record " +
                       WithThousands(std::int64_t{record.ordinal} + 1) +
                       " (moved or damaged): the program shows its entry as damaged";
            });
            continue;
        }
        const SealedFrame* frame = diary.FrameAt(record.offset);
        problems.Add(kMisplaced, [&] {
            std::string why;
            if (!frame)
                why = "no frame starts at " + At(record.offset) + " of " + kDataFile;
            else if (frame->ordinal != k)
                why = "the frame at " + At(record.offset) + " is record " +
                      WithThousands(std::int64_t{frame->ordinal} + 1) + "'s";
            else
                why = "its frame length " + WithThousands(record.frameLength) +
                      " differs from the frame's " + WithThousands(frame->length);
            return RecordLine(k) + why + ": the program shows its entry as damaged";
        });
    }
}

void SealedChecker::CheckFrames()
{
    const std::vector<SealedFrame>& frames = diary.frames;
    // A frame saved again later under its number: the first try of a save cut
    // off before its record.
    std::vector<std::int64_t> indexedAt(diary.records.size(), -1);
    for (std::size_t k = 0; k < diary.records.size(); ++k)
        if (const SealedFrame* frame = diary.OwnFrame(k))
            indexedAt[k] = frame->offset;
    const std::int64_t next = static_cast<std::int64_t>(diary.records.size());
    for (std::size_t i = 0; i < frames.size(); ++i) {
        if (walk.Step())
            return;
        const SealedFrame& frame = frames[i];
        if (indexed[i])
            continue;
        if (frame.ordinal < indexedAt.size() && indexedAt[frame.ordinal] > frame.offset) {
            report.notes.push_back(std::string(kDataFile) + ": the frame at " + At(frame.offset) +
                                   " (" + CountOf(frame.length, "byte", "bytes") +
                                   ") is a save cut off before its index record, saved again at " +
                                   At(indexedAt[frame.ordinal]) + "; the program never shows it");
            continue;
        }
        if (frame.offset >= lastIndexedEnd && std::int64_t{frame.ordinal} == next &&
            i + 1 == frames.size() && frame.offset + frame.length == diary.dataSize) {
            report.notes.push_back(std::string(kDataFile) + ": " +
                                   Span(frame.offset, diary.dataSize) +
                                   " after the last indexed entry are a save cut off before its "
                                   "index record; the program never shows them");
            continue;
        }
        ++report.entries;
        if (!frame.NumberFitsItsPlace()) {
            problems.Add(kUnindexed, [&] {
                return std::string(kDataFile) + ": the frame at " + At(frame.offset) +
                       " is not in the index, and carries number " +
                       WithThousands(std::int64_t{frame.ordinal} + 1) +
                       ", which no frame can have at that place (damaged)";
            });
            continue;
        }
        problems.Add(kUnindexed, [&] {
            return std::string(kDataFile) + ": the frame at " + At(frame.offset) + " (for record " +
                   WithThousands(std::int64_t{frame.ordinal} + 1) +
                   ") is not in the index: repair brings it back";
        });
    }
    std::size_t listed = diary.strays.size();
    std::int64_t unlisted = diary.strayCount - static_cast<std::int64_t>(listed);
    const StrayBytes& last = diary.lastStray;
    if (diary.strayCount > 0 && last.end == diary.dataSize && last.start >= lastIndexedEnd &&
        last.end - last.start <= static_cast<std::int64_t>(kLongestEntryFrame)) {
        report.notes.push_back(std::string(kDataFile) + ": " + Span(last.start, last.end) +
                               " after the last frame form no frame, as a save cut short leaves "
                               "them; the program never reads them");
        if (unlisted > 0)
            --unlisted;
        else
            --listed;
    }
    for (std::size_t i = 0; i < listed; ++i)
        problems.Add(kStrayBytes, [&] {
            const StrayBytes& stray = diary.strays[i];
            return std::string(kDataFile) + ": " + Span(stray.start, stray.end) +
                   " belong to no frame (" + stray.why + ")";
        });
    problems.AddUnlisted(kStrayBytes, unlisted);
}

void SealedChecker::Authenticate(const DiaryKey& key, const SealedDataPass& pass)
{
    unsigned char head[kSealedDataHeaderBytes];
    MakeSealedDataHeader(key, head);
    // The store's own opening, with this key whichever the store uses.
    const DiaryKey* inUse = DiaryKeyInUse();
    UseDiaryKey(&key);
    SealedDiary opener;
    opener.Recognise(head, sizeof head, true);
    UseDiaryKey(inUse);
    // What each entry that fails shows, said in the records' order once all are opened.
    struct Failure {
        std::size_t k;
        std::int64_t offset;
        bool opens;
        std::int32_t mood;
        std::string defect;
    };
    std::vector<Failure> failures;
    const FrameOpener open = [&](std::size_t k, const SealedFrame& frame,
                                 const unsigned char* bytes) {
        if (walk.Step())
            return false;
        unsigned char raw[kSealedIndexRecordBytes];
        MakeSealedIndexRecord(static_cast<std::uint32_t>(k), frame.length,
                              static_cast<std::int32_t>(frame.offset), raw);
        IndexRecord record;
        std::memcpy(&record, raw, sizeof record);
        EntryHeader header;
        const char* text = nullptr;
        std::size_t textBytes = 0;
        if (!opener.Open(record, reinterpret_cast<const char*>(bytes), frame.length, header, text,
                         textBytes)) {
            failures.push_back({k, frame.offset, false, 0, {}});
            return true;
        }
        std::string defect =
            HeaderDefect(header, 0, kHeaderLength + static_cast<std::int64_t>(textBytes));
        if (!defect.empty() || !FindMoodFace(header.mood))
            failures.push_back({k, frame.offset, true, header.mood, std::move(defect)});
        return true;
    };
    const std::string failure = pass(open);
    if (walk.Stopped())
        return;
    if (!failure.empty()) {
        report.error = failure;
        return;
    }
    std::sort(failures.begin(), failures.end(),
              [](const Failure& one, const Failure& other) { return one.k < other.k; });
    for (const Failure& failed : failures) {
        if (!failed.opens) {
            problems.Add(kDamagedEntries, [&] {
                return EntryName(failed.k, failed.offset) +
                       ": does not open with the diary's key (changed since it was saved, or "
                       "not this diary's entry at this place): the program shows it as damaged";
            });
            continue;
        }
        problems.Add(kBadContents, [&] {
            return EntryName(failed.k, failed.offset) + ": opens, but " +
                   (failed.defect.empty()
                        ? "its mood is " + std::to_string(failed.mood) + " (moods are -2 to +2)"
                        : "its header is damaged (" + failed.defect + ")");
        });
    }
    report.authenticated = true;
}

CheckReport CheckLoaded(const LoadedSealedDiary& diary, std::int64_t settingsSize,
                        const SealedDataPass& pass, const std::atomic<bool>* stop)
{
    CheckReport report;
    report.sealed = true;
    if (!diary.error.empty()) {
        report.error = diary.error;
        return report;
    }
    ProblemList problems;
    WalkStop walk(stop);
    SealedChecker checker(diary, problems, report, walk);
    checker.CheckFiles();
    checker.CheckRecords();
    checker.CheckFrames();
    if (walk.Stopped())
        return StoppedCheck();
    for (std::size_t k = 0; k < diary.records.size(); ++k)
        if (diary.OwnFrame(k))
            ++report.entries;
    const DiaryKey* key = DiaryKeyInUse();
    const bool keyFileUsable =
        diary.key == KeyFileState::Whole && diary.headerDefect.empty() && !diary.idDiffers;
    if (!key && keyFileUsable && KeySource()) {
        if (std::string failure = KeySource()(diary.keyFile, key); !failure.empty()) {
            report.error = failure;
            return report;
        }
    }
    const bool keyOpens =
        key && keyFileUsable &&
        std::memcmp(key->Id(), diary.keyFile.data() + kKeyFileIdAt, kDiaryIdBytes) == 0;
    if (keyOpens) {
        checker.Authenticate(*key, pass);
        if (walk.Stopped())
            return StoppedCheck();
    } else if (keyFileUsable) {
        report.notes.push_back(
            "the entries' texts were not authenticated: without the passphrase only the files' "
            "layout was checked (give it with --passphrase-file FILE, or --authenticate to be "
            "asked for it, to open every entry)");
    }
    if (!report.error.empty())
        return report;
    CheckSettingsSize(settingsSize, problems);
    report.problems = problems.Lines();
    report.problemCount = problems.Count();
    return report;
}

}  // namespace

void SetSealedKeySource(SealedKeySource source) { KeySource() = std::move(source); }

CheckReport CheckSealedDiary(const DiaryPrefix& prefix, const std::atomic<bool>* stop)
{
    const LoadedSealedDiary diary = LoadSealedDiary(prefix);
    return CheckLoaded(
        diary, SettingsFileSize(),
        [&](const FrameOpener& open) {
            return OpenFramesOf(diary, open) ? std::string()
                                             : std::string(kDataFile) + ": cannot read it";
        },
        stop);
}

CheckReport CheckStreamedSealedDiary(const LoadedSealedDiary& diary, std::int64_t settingsSize,
                                     const SealedDataPass& pass, const std::atomic<bool>* stop)
{
    return CheckLoaded(diary, settingsSize, pass, stop);
}

// The diary an import makes: entries taken from a source (and from an existing
// diary to merge) are written as the program writes them, sorted by their
// local stamps, into a folder that holds no diary yet. Nothing appears under
// the diary's own file names until every entry is on the disk.
#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "store/sealed_diary.h"
#include "tool/files/interrupt_cleanup.h"
#include "tool/formats/import_source.h"

struct ImportReport {
    std::size_t read = 0;     // entries the source and the merged diary held
    std::size_t written = 0;  // entries in the new diary, continuations counted
    std::size_t splitTexts = 0;
    std::size_t replaced = 0;                          // characters stored as "?"
    std::vector<std::string> unstorable;               // one line per entry that had some
    std::map<std::string, std::size_t> zonesNotFound;  // zone, entries
    std::vector<std::string> skipped;                  // one line per entry left out
};

class NewDiary : public EntrySink {
public:
    // `intoSealedDiary`: the folder holds a sealed diary that the entries are
    // added to (ForEachSorted hands them over); otherwise it must hold none.
    NewDiary(std::string folder, bool replaceUnstorable, bool intoSealedDiary = false);
    ~NewDiary() override;
    NewDiary(const NewDiary&) = delete;
    NewDiary& operator=(const NewDiary&) = delete;

    // Checks that the folder holds no diary (making it when missing) and starts
    // the entries' staging file there. Answers an empty text or the reason.
    std::string Open();
    // Takes every entry of the diary in `folder`, bytes unchanged; only reads it.
    // A sealed diary there is read with `key` (its own, from its key file):
    // without one it is refused.
    std::string Merge(const std::string& folder, const DiaryKey* key = nullptr);
    void SourceIsNewestFirst() override { newestFirst = true; }

    void Take(SourceEntry& entry) override;
    void Skip(const std::string& why) override;
    void ZoneNotFound(const std::string& zone) override;

    // Writes the sorted diary and puts it in place. Answers an empty text, or
    // why nothing was written (also characters that cannot be stored).
    std::string Finish();
    const ImportReport& Report() const { return report; }
    // The entries sorted as Finish writes them, each with its header as saved
    // and its text as stored (scrambled); an empty text or why not (as Finish).
    std::string ForEachSorted(
        const std::function<void(const EntryHeader&, const char*, std::size_t)>& take);

private:
    struct Placed {
        std::int64_t stamp;   // seconds of the local stamp
        std::uint64_t order;  // the order of equal stamps
        std::int64_t offset;  // in the staging file
        std::int32_t textLength;
    };
    void Stage(const EntryHeader& header, const char* text, std::size_t length, std::int64_t stamp);
    void StageText(const LocalStamp& stamp, Mood mood, const std::string& text);
    std::string MergeSealed(const std::string& folder, const DiaryKey& key);
    std::string CanFinish() const;
    void Sort();
    std::string WriteSorted();
    void RemoveFiles();
    std::FILE* CreateBeside(const char* diaryFile);

    std::string folder;
    // A new (or empty) folder is made whole in a staging folder beside it,
    // which then takes its name; a folder holding other files gets the diary
    // from a staging folder inside it.
    std::string stagingFolder;
    std::string writeFolder;
    bool replacesEmptyFolder = false;
    bool stagingInside = false;  // inside the folder, which holds other files
    std::unique_ptr<RemovedOnInterrupt> folderOnInterrupt;  // the staging folder, until finished
    bool finished = false;
    bool replaceUnstorable;
    bool intoSealed;
    bool newestFirst = false;
    std::string failure;  // the first reason the import cannot go on
    std::FILE* staging = nullptr;
    // Every new file this import made beside the diary's names, removed unless
    // it took one of those names.
    std::vector<std::string> newFiles;
    std::int64_t stagedBytes = 0;
    std::vector<Placed> placed;
    std::uint64_t taken = 0;
    ImportReport report;
};

// Whether the diary in `folder` is sealed: a key file beside it, or a data
// file that starts as a sealed one's.
bool HoldsSealedDiary(const std::string& folder);

// Splits a text longer than the program stores at the last line break (else
// space) before the limit into pieces, each continuation starting "(continued) ".
std::vector<std::string> SplitLongText(const std::string& text);
// CR LF for every line end: lone LF and lone CR alike.
std::string WithCrLf(const std::string& text);
// The header the program writes for an entry saved at `stamp` with `mood`.
EntryHeader StampedHeader(const LocalStamp& stamp, Mood mood, std::int32_t textLength);

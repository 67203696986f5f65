// What every importer hands on: entries read from another program's files,
// one at a time, so that a large source never has to be held whole.
#pragma once

#include <cstddef>
#include <map>
#include <string>
#include <vector>

#include "store/diary_format.h"
#include "tool/time/civil_time.h"

// One entry as the source has it: the local stamp, the mood, the text in
// UTF-8 with whatever line ends the source uses.
struct SourceEntry {
    LocalStamp stamp;
    Mood mood = 0;
    std::string text;
    std::string where;  // "Journal.json: entry 3", for the report
};

class EntrySink {
public:
    virtual ~EntrySink() = default;
    virtual void Take(SourceEntry& entry) = 0;
    // An entry left out, and why ("entry 4: no text").
    virtual void Skip(const std::string& why) = 0;
    // A zone the entry named that this machine does not know: its UTC time was kept.
    virtual void ZoneNotFound(const std::string& zone) = 0;
    // The source lists its entries newest first: equal stamps keep its order read backwards.
    virtual void SourceIsNewestFirst() {}
};

struct ImportOptions {
    // Daylio's mood names beyond the five defaults, lower case, each -2 to +2.
    std::map<std::string, Mood> moods;
    // jrnl's timeformat setting ("%d.%m.%Y %H:%M"); empty: the common ones are tried.
    std::string timeFormat;
};

// Reads `source` into `sink`. Answers an empty text, or the one-line reason
// why the source is not what the format says ("x.csv: line 7: no date"); the
// import then writes nothing.
using ImportReader = std::string (*)(const std::string& source, const ImportOptions& options,
                                     EntrySink& sink);

// One row per format: a new format is one row in ImportFormats() and its reader.
struct ImportFormat {
    const char* name;
    ImportReader read;
    const char* help;
};

const std::vector<ImportFormat>& ImportFormats();
const ImportFormat* FindImportFormat(const std::string& name);

std::string ReadDayOne(const std::string& source, const ImportOptions& options, EntrySink& sink);
std::string ReadJrnl(const std::string& source, const ImportOptions& options, EntrySink& sink);
std::string ReadDaylio(const std::string& source, const ImportOptions& options, EntrySink& sink);
std::string ReadMarkdownFolder(const std::string& source, const ImportOptions& options,
                               EntrySink& sink);

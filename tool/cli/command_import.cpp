// `import --format FORMAT SOURCE --into FOLDER [--with FOLDER] [--replace-unstorable]
// [--mood NAME=VALUE ...] [--time-format FORMAT]`: a new diary from another program's export.
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "sealed/diary_key.h"
#include "store/byte_operations.h"
#include "store/file_handle.h"
#include "tool/console/passphrase_input.h"

#include "tool/formats/import_source.h"
#include "tool/formats/import_report.h"
#include "tool/formats/import_text.h"
#include "tool/formats/new_diary.h"
#include "tool/sealing/sealed_append.h"
#include "tool/cli/tool_command.h"

namespace {

std::string format;
std::string source;
std::string into;
std::string with;
bool replaceUnstorable = false;
std::vector<std::string> moodNames;
std::string timeFormat;
std::string passphraseFile;

// The key of the sealed diary in `folder`, opened with its passphrase.
std::string OpenKeyIn(const std::string& folder, DiaryKey& key)
{
    const std::string name = (std::filesystem::path(folder) / kKeyFileName).string();
    const FileHandle file = OpenFile(name, "rb");
    char bytes[kKeyFileBytes + 1];
    const std::size_t size = file ? std::fread(bytes, 1, sizeof bytes, file.get()) : 0;
    const std::string keyFile(bytes, size);
    if (!file)
        return name + ": missing: the sealed diary cannot be opened without it";
    if (!KeyFileIntact(keyFile))
        return name + ": damaged: the sealed diary cannot be opened without it";
    SecretText passphrase;
    if (std::string failure = GetPassphrase(passphraseFile, false, passphrase); !failure.empty())
        return failure;
    switch (OpenKeyFile(keyFile, passphrase.Data(), passphrase.Size(), key)) {
    case KeyFileOutcome::Opened:
        return {};
    case KeyFileOutcome::WrongPassphrase:
        return folder + ": wrong passphrase" + PassphraseFileNote(passphraseFile);
    case KeyFileOutcome::Damaged:
        return name + ": damaged: the sealed diary cannot be opened without it";
    case KeyFileOutcome::CannotDerive:
        break;
    }
    return "the key could not be derived from the passphrase (not enough memory?)";
}

std::string ReadMoodOptions(ImportOptions& options)
{
    for (const std::string& given : moodNames) {
        if (std::string why = ReadMoodValue(given, options.moods); !why.empty())
            return why;
    }
    return {};
}

void PrintReport(const ImportReport& report, bool written)
{
    for (const std::string& line : ImportReportLines(report, written))
        std::printf("%s\n", line.c_str());
}

// The sorted entries sealed and added to the sealed diary in --into, all or none.
std::string AddToSealedDiary(NewDiary& diary, const DiaryKey& key)
{
    std::vector<PlainEntry> entries;
    std::string why =
        diary.ForEachSorted([&](const EntryHeader& header, const char* text, std::size_t size) {
            PlainEntry entry{header, std::string(text, size)};
            entry.header.scrambled = 0;
            ScrambleBytes(entry.text.data(), size);
            entries.push_back(std::move(entry));
        });
    if (why.empty()) {
        std::error_code error;
        const std::filesystem::path here = std::filesystem::current_path(error);
        std::filesystem::current_path(into, error);
        if (error)
            why = into + ": cannot work there (" + error.message() + ")";
        else
            why = AppendSealedEntriesHere(key, entries).problem;
        std::filesystem::current_path(here, error);
    }
    for (PlainEntry& entry : entries)
        WipeSecret(entry.text.data(), entry.text.size());
    return why;
}

}  // namespace

void SetUpImport(CLI::App& command, CommandLine& line)
{
    std::vector<std::string> names;
    std::string help;
    for (const ImportFormat& row : ImportFormats()) {
        names.emplace_back(row.name);
        help += std::string(help.empty() ? "" : "; ") + row.name + ": " + row.help;
    }
    command.description(command.get_description() + ": " + NameList(names) + ".");
    command.add_option("--format", format, help)
        ->type_name("FORMAT")
        ->required()
        ->check(OneOf(names));
    command.add_option("SOURCE", source, "The file (or folder) to import")->required();
    command
        .add_option(
            "--into", into,
            "The folder of the new diary (it must hold none yet), or of a sealed diary to add to")
        ->type_name("FOLDER")
        ->required();
    command
        .add_option("--with", with,
                    "A Tarnwell diary's folder whose entries join the new one (only read)")
        ->type_name("FOLDER");
    command.add_flag("--replace-unstorable", replaceUnstorable,
                     "Save characters that Windows-1252 cannot hold as \"?\" instead of stopping");
    command
        .add_option("--mood", moodNames,
                    "The value (-2 to +2) of a Daylio mood beyond rad, good, meh, bad and awful")
        ->type_name("NAME=VALUE");
    command
        .add_option("--time-format", timeFormat,
                    "jrnl: the timeformat of the journal's entry lines, as in jrnl's settings "
                    "(\"%d.%m.%Y %H:%M\"); without it the common ones are tried")
        ->type_name("FORMAT");
    command
        .add_option("--passphrase-file", passphraseFile,
                    "The passphrase of a sealed diary that --into or --with names, from the "
                    "first line of FILE (default: asked at the console)")
        ->type_name("FILE");
    line.namesFromStartingFolder.push_back(&passphraseFile);
    line.namesFromStartingFolder.push_back(&source);
    line.namesFromStartingFolder.push_back(&into);
    line.namesFromStartingFolder.push_back(&with);
}

ExitStatus RunImport()
{
    ImportOptions options;
    options.timeFormat = timeFormat;
    if (const std::string why = ReadMoodOptions(options); !why.empty())
        return FailWith(why);
    // A sealed diary in --into takes the entries; any other diary there is refused.
    static DiaryKey intoKey;
    const bool intoSealed = HoldsSealedDiary(into);
    if (intoSealed) {
        if (const std::string why = OpenKeyIn(into, intoKey); !why.empty())
            return FailWith(why);
    }
    NewDiary diary(into, replaceUnstorable, intoSealed);
    if (const std::string why = diary.Open(); !why.empty())
        return FailWith(why);
    if (!with.empty()) {
        static DiaryKey key;
        const bool sealed = HoldsSealedDiary(with);
        if (sealed) {
            if (const std::string why = OpenKeyIn(with, key); !why.empty())
                return FailWith(why);
            WriteError(stderr, with +
                                   " holds a sealed diary: the new diary is plain, readable by "
                                   "anyone who has its files (seal it when done)");
        }
        if (const std::string why = diary.Merge(with, sealed ? &key : nullptr); !why.empty())
            return FailWith(why);
    }
    if (const std::string why = FindImportFormat(format)->read(source, options, diary);
        !why.empty())
        return FailWith(why + ": nothing was written");
    const std::string why = intoSealed ? AddToSealedDiary(diary, intoKey) : diary.Finish();
    PrintReport(diary.Report(), why.empty());
    std::fflush(stdout);
    if (!why.empty())
        return FailWith(why);
    const ImportReport& report = diary.Report();
    // An entry kept in UTC for want of its zone is hours off: written, but not a plain success.
    return report.skipped.empty() && report.replaced == 0 && report.zonesNotFound.empty()
               ? ExitStatus::Sound
               : ExitStatus::Problems;
}

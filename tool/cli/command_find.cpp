// `find [WORD...] [--exact] [--from DATE] [--to DATE] [--on DATE]
//  [--mood N | --mood-min N | --mood-max N] [--on-this-day [DATE]]
//  [--count] [--plain] [--format text|json]`
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "store/diary_store.h"
#include "tool/cli/command_line_text.h"
#include "tool/console/console_marks.h"
#include "tool/console/console_output.h"
#include "tool/entries/entry_fields.h"
#include "tool/query/entry_finder.h"
#include "tool/query/find_listing.h"
#include "tool/entries/store_session.h"
#include "tool/cli/engine_printer.h"
#include "tool/cli/tool_command.h"
#include "tool/text/mood_text.h"

namespace {

std::vector<std::string> words;
bool exact = false;
bool countOnly = false;
bool plain = false;
std::string format = "text";
std::string from;
std::string to;
std::string on;
std::string mood;
std::string moodMin;
std::string moodMax;
CLI::Option* onThisDayOption = nullptr;
std::string onThisDay;

constexpr const char* kDateForms = "YYYY-MM-DD, YYYY-MM or YYYY";

struct BadArgument {
    std::string message;
};

DaySpan SpanOf(const char* option, const std::string& text)
{
    const std::optional<DaySpan> span = ParseDaySpan(text);
    if (!span)
        throw BadArgument{std::string(option) + " " + text + ": not a date (" + kDateForms + ")"};
    return *span;
}

Mood MoodOf(const char* option, const std::string& text)
{
    if (const std::optional<Mood> value = ParseMood(text))
        return *value;
    throw BadArgument{std::string(option) + " " + text + ": a mood is -2, -1, 0, +1 or +2"};
}

EntryConditions ConditionsFromCommandLine()
{
    EntryConditions conditions;
    if (!on.empty()) {
        const DaySpan span = SpanOf("--on", on);
        conditions.from = span.first;
        conditions.to = span.last;
    }
    if (!from.empty())
        conditions.from = SpanOf("--from", from).first;
    if (!to.empty())
        conditions.to = SpanOf("--to", to).last;
    if (conditions.from && conditions.to && *conditions.to < *conditions.from)
        throw BadArgument{"--from " + from + " comes after --to " + to};
    if (!mood.empty())
        conditions.lowestMood = conditions.highestMood = MoodOf("--mood", mood);
    if (!moodMin.empty())
        conditions.lowestMood = MoodOf("--mood-min", moodMin);
    if (!moodMax.empty())
        conditions.highestMood = MoodOf("--mood-max", moodMax);
    if (onThisDayOption->count() > 0) {
        // A value that is no date is the first word: `--on-this-day tea`.
        if (!onThisDay.empty() && (onThisDay[0] < '0' || onThisDay[0] > '9')) {
            words.insert(words.begin(), onThisDay);
            onThisDay.clear();
        }
        if (onThisDay.empty()) {
            conditions.onThisDay = Today();
        } else if (const std::optional<CalendarDay> day = ParseDay(onThisDay)) {
            conditions.onThisDay = *day;
        } else {
            throw BadArgument{"--on-this-day " + onThisDay + ": not a date (YYYY-MM-DD)"};
        }
    }
    return conditions;
}

std::vector<std::string> TermsFromCommandLine()
{
    std::vector<std::string> terms;
    for (const std::string& word : words) {
        if (word.empty())
            throw BadArgument{"an empty word (\"\") would match every entry: leave it out"};
        terms.push_back(Windows1252FromCommandLine(word));
    }
    return terms;
}

// A listed entry as standard output shows hits: a console highlights them as
// they are written, everything else gets them marked in the text.
bool PutListed(const std::vector<ListedPiece>& pieces, HitDisplay display)
{
    if (plain || display != HitDisplay::ConsoleColours)
        return PutText(Joined(pieces, plain                                    ? kNoMarks
                                      : display == HitDisplay::EscapeSequences ? kReverseVideoMarks
                                                                               : kBracketMarks));
    bool written = true;
    for (const ListedPiece& piece : pieces) {
        if (piece.hit)
            HighlightConsoleText(true);
        written = PutText(piece.text) && written;
        if (piece.hit)
            HighlightConsoleText(false);
    }
    return written;
}

}  // namespace

void SetUpFind(CLI::App& command, CommandLine&)
{
    command.add_option("WORD", words,
                       "Every word must occur in the entry; quote a phrase to find it as one");
    command.add_flag("--exact", exact,
                     "Match bytes as they are, case and accents included, as the Read dialog's "
                     "search does");
    command.add_option("--from", from, "Entries of this day or later (YYYY-MM-DD, YYYY-MM, YYYY)")
        ->type_name("DATE");
    command.add_option("--to", to, "Entries of this day or earlier (YYYY-MM-DD, YYYY-MM, YYYY)")
        ->type_name("DATE");
    command.add_option("--on", on, "Entries of this day, month or year")
        ->type_name("DATE")
        ->excludes("--from")
        ->excludes("--to");
    CLI::Option* exactMood =
        command.add_option("--mood", mood, "Entries of this mood, -2 to +2")->type_name("N");
    command.add_option("--mood-min", moodMin, "Entries of this mood or better")
        ->type_name("N")
        ->excludes(exactMood);
    command.add_option("--mood-max", moodMax, "Entries of this mood or worse")
        ->type_name("N")
        ->excludes(exactMood);
    onThisDayOption = command
                          .add_option("--on-this-day", onThisDay,
                                      "Entries of today's month and day (or DATE's, YYYY-MM-DD) "
                                      "in every year; in a year without Feb 29, Feb 28 also "
                                      "shows the Feb 29 entries. Give words before it")
                          ->type_name("[DATE]")
                          ->expected(0, 1);
    command.add_flag("--count", countOnly, "Print only the number of matching entries");
    command.add_flag(
        "--plain", plain,
        "Do not mark the hits (marked in reverse video on a terminal, highlighted in a "
        "Windows console, between [[ and ]] in a file or pipe)");
    command
        .add_option("--format", format,
                    "text (the default) or json: the export's fields and the hits' places")
        ->type_name("FORMAT")
        ->check(OneOf({"text", "json"}));
}

ExitStatus RunFind()
{
    EntryConditions conditions;
    std::vector<std::string> terms;
    try {
        conditions = ConditionsFromCommandLine();
        terms = TermsFromCommandLine();
    } catch (const BadArgument& bad) {
        return FailWith(bad.message);
    }
    if (const std::string failure = OpenStoreHere(); !failure.empty())
        return FailWith(failure);

    TextQuery query(terms, exact ? MatchRule::Exact : MatchRule::Folded);
    const bool json = format == "json";
    const HitDisplay display = HitDisplayForStandardOutput();
    std::int64_t matches = 0;
    bool written = !json || countOnly || PutText("[");
    FindEntries(conditions, query, [&] {
        ++matches;
        if (countOnly)
            return true;
        const auto size = static_cast<std::size_t>(theDiary.loadedTextBytes);
        const std::vector<TextHit> hits = query.Hits(entryText, size);
        const EntryHeader& header = theDiary.currentHeader;
        written = json ? PutText((matches == 1 ? "\n  " : ",\n  ") +
                                 EntryAsJson(header, entryText, size, hits))
                       : PutListed(ListedEntry(header, entryText, size, hits), display);
        return written;
    });
    if (countOnly)
        written = PutText(std::to_string(matches) + "\n");
    else if (json)
        written = written && PutText(matches == 0 ? "]\n" : "\n]\n");
    if (const std::string failure = DiaryReadFailure(); !failure.empty())
        return FailWith(failure);
    if (!written || std::fflush(stdout) != 0)
        return FailWith("standard output: cannot write to it");
    if (matches == 0) {
        WriteError(stderr, "no entry matches");
        return ExitStatus::Problems;
    }
    return ExitStatus::Sound;
}

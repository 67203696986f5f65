// Reader of the toolkit's plain-text help files (format in HELP_FORMAT.md).
#pragma once

#include <cstddef>
#include <string>
#include <vector>

struct HelpTopic {
    unsigned long number;  // context number, 0 to 4294967295
    std::string title;
    std::string body;  // lines joined with CR LF, leading and trailing blank lines dropped
};

enum class HelpFileError {
    None,
    Unreadable,            // missing or cannot be opened
    TooLarge,              // over kMaxHelpFileSize
    BinaryContent,         // holds a NUL byte
    BadHeader,             // first non-comment line is not the format line
    BadTopicNumber,        // .topic without a decimal context number in range
    DuplicateTopic,        // two topics with one number
    TextBeforeFirstTopic,  // body text with no topic to belong to
};

const std::size_t kMaxHelpFileSize = 1024 * 1024;

struct HelpFile {
    std::vector<HelpTopic> topics;  // in file order
    const HelpTopic* Find(unsigned long long number) const;
};

// On any error `file` is left empty.
HelpFileError ParseHelpText(const std::string& text, HelpFile& file);
HelpFileError LoadHelpFile(const char* path, HelpFile& file);
const char* DescribeHelpFileError(HelpFileError error);

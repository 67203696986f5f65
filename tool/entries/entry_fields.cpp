#include "tool/entries/entry_fields.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "store/digits.h"
#include "store/mood.h"
#include "tool/inspect/diary_scan.h"
#include "tool/text/iso_date.h"
#include "tool/text/windows_1252.h"

std::string DiaryReadFailure()
{
    if (!theDiary.readFailedFile)
        return {};
    return std::string(theDiary.readFailedFile) + ": cannot be read (" +
           std::strerror(theDiary.readFailedError) + ")";
}

std::string IsoDate(const EntryDate& date)
{
    // The store ends every date text inside its field after a load.
    const int month = MonthNumber(date.month);
    if (month == 0 || std::strlen(date.year) != 4 || std::strlen(date.day) != 2 ||
        !AllDigits(date.year, 4) || !AllDigits(date.day, 2)) {
        const std::string raw = DateText(date);
        return Windows1252ToUtf8(raw.data(), raw.size());
    }
    return IsoDateText(DigitsValue(date.year, 4), month, DigitsValue(date.day, 2));
}

std::string TimeText(const EntryHeader& header)
{
    char text[48];
    std::snprintf(text, sizeof text, "%02d:%02d:%02d", header.hour, header.minute, header.second);
    return text;
}

std::string MoodSvgColour(Mood mood)
{
    const MoodFace* face = FindMoodFace(mood);
    if (!face)
        return kNoFaceSvgColour;
    char text[8];
    std::snprintf(text, sizeof text, "#%02x%02x%02x", face->red, face->green, face->blue);
    return text;
}

std::string LoadedTextUtf8()
{
    return Windows1252ToUtf8(entryText, static_cast<std::size_t>(LoadedTextLength()));
}

#include "tests/tool/writer_entries.h"

#include <cstring>
#include <set>
#include <sstream>
#include <utility>

#include "store/diary_store.h"

std::string WriterText(const std::string& tag, int serial)
{
    std::string text = tag + " " + std::to_string(serial) + ":";
    text.append(static_cast<std::size_t>(serial * 977 % 4000),
                static_cast<char>('a' + serial % 26));
    return text;
}

Mood WriterMood(int serial) { return serial % 5 - 2; }

std::vector<int> AcknowledgedSerials(const std::string& printed)
{
    std::vector<int> serials;
    std::istringstream lines(printed);
    for (int serial; lines >> serial;)
        serials.push_back(serial);
    return serials;
}

std::string FindLostOrMixedEntries(const std::map<std::string, std::vector<int>>& acknowledged)
{
    std::map<std::pair<std::string, int>, int> found;
    std::set<std::int32_t> offsets;
    int position = 0;
    for (int status = theDiary.First(); status == 0; status = theDiary.Next(), ++position) {
        const std::string where = "entry " + std::to_string(position) + ": ";
        const std::string text(entryText, static_cast<std::size_t>(LoadedTextLength()));
        std::istringstream words(text);
        std::string tag;
        int serial = -1;
        words >> tag >> serial;
        if (text != WriterText(tag, serial) || theDiary.currentHeader.mood != WriterMood(serial))
            return where + "holds another entry's text, or a torn one: " + text.substr(0, 40);
        if (std::memcmp(&theDiary.currentRecord.date, &theDiary.currentHeader.date,
                        sizeof(EntryDate)) != 0 ||
            theDiary.currentRecord.textLength != theDiary.currentHeader.textLength)
            return where + "its record does not match its header";
        if (!offsets.insert(theDiary.currentRecord.offset).second)
            return where + "a second record for one entry";
        ++found[{tag, serial}];
    }
    if (theDiary.readFailed)
        return "a read failed";
    for (const auto& [tag, serials] : acknowledged) {
        for (const int serial : serials) {
            const int times = found.count({tag, serial}) ? found[{tag, serial}] : 0;
            if (times != 1)
                return tag + " " + std::to_string(serial) + " is in the diary " +
                       std::to_string(times) + " times";
        }
    }
    return {};
}

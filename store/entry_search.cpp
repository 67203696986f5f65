#include "store/entry_search.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <string_view>

#include "store/diary_store.h"

namespace {

// The loaded text as strstr would read it: up to its first zero byte. The load
// says how long it is, so the whole text need not be measured first.
std::string_view LoadedText()
{
    const auto length = static_cast<std::size_t>(std::clamp<std::int32_t>(theDiary.loadedTextBytes, 0, kMaxReadText));
    return entryText[length] == '\0' ? std::string_view(entryText, length) : std::string_view(entryText);
}

}  // namespace

int SearchEntries(const char* wanted, SearchDirection direction)
{
    int (TWMain::*move)() = direction == SearchDirection::Forward ? &TWMain::Next : &TWMain::Previous;
    const std::string_view needle(wanted);
    // Built once for the whole search: a search that finds nothing reads every
    // entry it passes.
    const std::boyer_moore_horspool_searcher searcher(needle.begin(), needle.end());
    while ((theDiary.*move)() == 0) {
        const std::string_view text = LoadedText();
        const auto found = std::search(text.begin(), text.end(), searcher);
        // A zero byte inside a damaged text ends it for strstr: a match after it does not count.
        if (needle.empty() ||
            (found != text.end() &&
             !std::memchr(entryText, '\0', static_cast<std::size_t>(found - text.begin()) + needle.size())))
            return 0;
    }
    return 1;
}

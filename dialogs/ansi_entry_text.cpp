#include "dialogs/ansi_entry_text.h"

#include <cstddef>
#include <vector>

#include "store/diary_format.h"

namespace {

std::wstring ReadWideText(HWND textBox)
{
    std::vector<wchar_t> wide(static_cast<std::size_t>(kMaxWrittenText) + 1, L'\0');
    const int length = GetWindowTextW(textBox, wide.data(), static_cast<int>(wide.size()));
    return std::wstring(wide.data(), static_cast<std::size_t>(length > 0 ? length : 0));
}

}  // namespace

AnsiEntryText ReadAnsiEntryText(HWND textBox)
{
    AnsiEntryText text;
    const std::wstring wide = ReadWideText(textBox);
    if (wide.empty())
        return text;
    // A UTF-8 code page holds every character and takes neither the flag nor the report.
    const bool utf8 = GetACP() == CP_UTF8;
    const DWORD flags = utf8 ? 0 : WC_NO_BEST_FIT_CHARS;
    BOOL usedDefault = FALSE;
    BOOL* report = utf8 ? nullptr : &usedDefault;
    const int wideLength = static_cast<int>(wide.size());
    const int needed =
        WideCharToMultiByte(CP_ACP, flags, wide.data(), wideLength, nullptr, 0, nullptr, report);
    if (needed <= 0)
        return text;
    text.bytes.assign(static_cast<std::size_t>(needed), '\0');
    WideCharToMultiByte(CP_ACP, flags, wide.data(), wideLength, &text.bytes[0], needed, nullptr,
                        report);
    // Characters of two bytes can make the text longer than the entry holds.
    if (text.bytes.size() > static_cast<std::size_t>(kMaxWrittenText))
        text.bytes.resize(static_cast<std::size_t>(kMaxWrittenText));
    text.lossy = usedDefault != FALSE;
    return text;
}

#include "tool/cli/command_line_text.h"

#include <optional>

#ifdef _WIN32
#include <windows.h>
#endif

#include "tool/text/windows_1252.h"

namespace {
// DEL: no one types it into an entry.
constexpr char kUnmapped = '\x7f';
}  // namespace

std::string Windows1252FromCommandLine(const std::string& argument)
{
#ifdef _WIN32
    constexpr UINT kWindows1252 = 1252;
    if (argument.empty() || GetACP() == kWindows1252)
        return argument;
    const int wideLength = MultiByteToWideChar(CP_ACP, 0, argument.data(),
                                               static_cast<int>(argument.size()), nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(wideLength), L'\0');
    MultiByteToWideChar(CP_ACP, 0, argument.data(), static_cast<int>(argument.size()), &wide[0],
                        wideLength);
    const int length = WideCharToMultiByte(kWindows1252, WC_NO_BEST_FIT_CHARS, wide.data(),
                                           wideLength, nullptr, 0, &kUnmapped, nullptr);
    std::string bytes(static_cast<std::size_t>(length), '\0');
    WideCharToMultiByte(kWindows1252, WC_NO_BEST_FIT_CHARS, wide.data(), wideLength, &bytes[0],
                        length, &kUnmapped, nullptr);
    return bytes;
#else
    const std::optional<std::string> bytes = Utf8ToWindows1252(argument, kUnmapped);
    return bytes ? *bytes : argument;
#endif
}

#include "tool/console_marks.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#ifdef _WIN32
#include <windows.h>
#else
#include <unistd.h>
#endif

HitMarks MarksForStandardOutput()
{
#ifdef _WIN32
    HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
    DWORD mode = 0;
    if (!GetConsoleMode(out, &mode))
        return kBracketMarks;
    // A console that does not take escape sequences would print them.
    constexpr DWORD kVirtualTerminal = 0x0004;  // ENABLE_VIRTUAL_TERMINAL_PROCESSING
    if ((mode & kVirtualTerminal) == 0 && !SetConsoleMode(out, mode | kVirtualTerminal))
        return kBracketMarks;
    return kReverseVideoMarks;
#else
    const char* terminal = std::getenv("TERM");
    if (!isatty(STDOUT_FILENO) || (terminal && std::strcmp(terminal, "dumb") == 0))
        return kBracketMarks;
    return kReverseVideoMarks;
#endif
}

#include "tool/console_marks.h"

#include <cstdlib>
#include <cstring>

#ifndef _WIN32
#include <unistd.h>
#endif

#include "tool/console_output.h"

HitMarks MarksForStandardOutput()
{
#ifdef _WIN32
    // A console that does not take escape sequences would print them.
    return ConsoleShowsEscapes() ? kReverseVideoMarks : kBracketMarks;
#else
    const char* terminal = std::getenv("TERM");
    if (!isatty(STDOUT_FILENO) || (terminal && std::strcmp(terminal, "dumb") == 0))
        return kBracketMarks;
    return kReverseVideoMarks;
#endif
}

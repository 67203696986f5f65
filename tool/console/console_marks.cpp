#include "tool/console/console_marks.h"

#include <cstdlib>
#include <cstring>

#ifndef _WIN32
#include <unistd.h>
#endif

#include "tool/console/console_output.h"

HitDisplay HitDisplayForStandardOutput()
{
#ifdef _WIN32
    return StandardOutputIsConsole() ? HitDisplay::ConsoleColours : HitDisplay::Brackets;
#else
    const char* terminal = std::getenv("TERM");
    if (!isatty(STDOUT_FILENO) || (terminal && std::strcmp(terminal, "dumb") == 0))
        return HitDisplay::Brackets;
    return HitDisplay::EscapeSequences;
#endif
}

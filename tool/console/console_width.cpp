#include "tool/console/console_width.h"

#ifdef _WIN32
#include <windows.h>

#include "tool/console/console_output.h"
#else
#include <sys/ioctl.h>
#include <unistd.h>
#endif

std::size_t StandardOutputColumns()
{
#ifdef _WIN32
    // Standard output is ConsoleOutput's pipe by now: ask the console itself.
    if (!StandardOutputIsConsole())
        return 0;
    HANDLE console =
        CreateFileA("CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                    nullptr, OPEN_EXISTING, 0, nullptr);
    if (console == INVALID_HANDLE_VALUE)
        return 0;
    CONSOLE_SCREEN_BUFFER_INFO info{};
    const bool known = GetConsoleScreenBufferInfo(console, &info) != 0;
    CloseHandle(console);
    // A console breaks its lines where its buffer ends, whatever part of it its window shows.
    return known ? static_cast<std::size_t>(info.dwSize.X) : 0;
#else
    winsize size{};
    if (!isatty(STDOUT_FILENO) || ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) != 0)
        return 0;
    return size.ws_col;
#endif
}

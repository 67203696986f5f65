// Runs a program in a console and reads back what the console shows:
//   console_screen <screen file> <program> [arguments...]
// Started in a console of its own, it sets the console to the OEM code page a
// Windows console starts with (437) and, when TARNWELL_CONSOLE_COLUMNS is set,
// to that many columns, runs the program in it, waits for it and
// writes the exit status, then every line of the screen buffer up to the
// cursor as UTF-8, into the screen file; last, for every line with characters
// on a yellow ground (highlighted), "highlighted " and those characters.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

std::string Utf8(const wchar_t* text, int length)
{
    const int bytes = WideCharToMultiByte(CP_UTF8, 0, text, length, nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<std::size_t>(bytes), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text, length, &out[0], bytes, nullptr, nullptr);
    return out;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 3)
        return 2;
    SetConsoleOutputCP(437);
    if (const char* columns = std::getenv("TARNWELL_CONSOLE_COLUMNS")) {
        HANDLE console = GetStdHandle(STD_OUTPUT_HANDLE);
        const SHORT width = static_cast<SHORT>(std::atoi(columns));
        CONSOLE_SCREEN_BUFFER_INFO before{};
        GetConsoleScreenBufferInfo(console, &before);
        // The window first: it can never be wider than its buffer.
        const SMALL_RECT window{0, 0, static_cast<SHORT>(width - 1),
                                static_cast<SHORT>(before.srWindow.Bottom - before.srWindow.Top)};
        if (!SetConsoleWindowInfo(console, TRUE, &window) ||
            !SetConsoleScreenBufferSize(console, COORD{width, before.dwSize.Y}))
            return 6;
    }
    std::string commandLine;
    for (int i = 2; i < argc; ++i)
        commandLine += std::string(i > 2 ? " " : "") + "\"" + argv[i] + "\"";
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (!CreateProcessA(nullptr, &commandLine[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                        &startup, &process))
        return 3;
    WaitForSingleObject(process.hProcess, 60000);
    DWORD status = 0;
    GetExitCodeProcess(process.hProcess, &status);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);

    HANDLE screen =
        CreateFileA("CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                    nullptr, OPEN_EXISTING, 0, nullptr);
    CONSOLE_SCREEN_BUFFER_INFO info{};
    if (screen == INVALID_HANDLE_VALUE || !GetConsoleScreenBufferInfo(screen, &info))
        return 4;
    std::FILE* out = std::fopen(argv[1], "wb");
    if (!out)
        return 5;
    std::fprintf(out, "exit %lu\n", status);
    std::wstring row(static_cast<std::size_t>(info.dwSize.X), L' ');
    std::vector<WORD> colours(row.size());
    std::vector<std::wstring> highlighted;
    for (SHORT y = 0; y <= info.dwCursorPosition.Y; ++y) {
        DWORD read = 0;
        ReadConsoleOutputCharacterW(screen, &row[0], static_cast<DWORD>(row.size()), COORD{0, y},
                                    &read);
        std::wstring line = row.substr(0, read);
        line.erase(line.find_last_not_of(L' ') + 1);
        std::fprintf(out, "%s\n", Utf8(line.data(), static_cast<int>(line.size())).c_str());
        DWORD coloured = 0;
        ReadConsoleOutputAttribute(screen, colours.data(), static_cast<DWORD>(colours.size()),
                                   COORD{0, y}, &coloured);
        std::wstring marked;
        constexpr WORD kYellowGround = BACKGROUND_RED | BACKGROUND_GREEN;
        for (DWORD x = 0; x < coloured && x < read; ++x) {
            if ((colours[x] & (kYellowGround | BACKGROUND_BLUE)) == kYellowGround)
                marked += row[x];
        }
        if (!marked.empty())
            highlighted.push_back(marked);
    }
    for (const std::wstring& marked : highlighted)
        std::fprintf(out, "highlighted %s\n",
                     Utf8(marked.data(), static_cast<int>(marked.size())).c_str());
    std::fclose(out);
    return 0;
}

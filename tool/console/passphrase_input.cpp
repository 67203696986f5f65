#include "tool/console/passphrase_input.h"

#include "store/file_handle.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string_view>

#include "tool/files/plain_file.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <termios.h>
#include <unistd.h>
#endif

#include "tool/text/windows_1252.h"

namespace {

constexpr const char* kEmptyRefused = "an empty passphrase is refused";
// A passphrase file is read no further: its first line is the passphrase.
constexpr std::size_t kMostPassphraseBytes = 4096;

void Prompt(const char* text)
{
    std::fputs(text, stderr);
    std::fflush(stderr);
}

// Gathers one line, without its line end, from `readOne`, which answers 1
// with a character, 0 at the end of the input and -1 to be asked again. The
// line ends at a new line or, when something was typed, at the end.
template <typename ReadOne>
bool GatherLine(SecretText& line, ReadOne readOne)
{
    for (;;) {
        char c = 0;
        const int got = readOne(c);
        if (got < 0)
            continue;
        if (got == 0)
            return !line.Empty();
        if (c == '\n')
            return true;
        if (c != '\r')
            line.Append(c);
        c = 0;
    }
}

#ifdef _WIN32
// Reads one line from the console with its echo turned off.
bool ReadHidden(const char* prompt, SecretText& line)
{
    HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
    DWORD mode = 0;
    if (input == INVALID_HANDLE_VALUE || !GetConsoleMode(input, &mode))
        return false;
    SetConsoleMode(input, (mode & ~static_cast<DWORD>(ENABLE_ECHO_INPUT)) | ENABLE_LINE_INPUT);
    Prompt(prompt);
    // Read as the characters typed and kept in UTF-8, as a terminal gives them natively
    // and age takes them: the console's code page would give other bytes.
    char pending[4] = {};
    int held = 0;
    int given = 0;
    const bool read = GatherLine(line, [&](char& c) {
        if (given < held) {
            c = pending[given++];
            return 1;
        }
        wchar_t typed[2] = {};
        DWORD got = 0;
        if (!ReadConsoleW(input, typed, 1, &got, nullptr) || got != 1)
            return 0;
        int length = 1;
        if (typed[0] >= 0xD800 && typed[0] < 0xDC00 &&
            ReadConsoleW(input, typed + 1, 1, &got, nullptr) && got == 1)
            length = 2;
        held = WideCharToMultiByte(CP_UTF8, 0, typed, length, pending,
                                   static_cast<int>(sizeof pending), nullptr, nullptr);
        WipeBytes(typed, sizeof typed);
        given = 0;
        if (held <= 0)
            return -1;
        c = pending[given++];
        return 1;
    });
    WipeBytes(pending, sizeof pending);
    SetConsoleMode(input, mode);
    std::fprintf(stderr, "\n");
    return read;
}
#else
// Reads one line from the terminal on standard input with its echo turned
// off before the prompt shows, so that nothing typed at once is echoed.
bool ReadHidden(const char* prompt, SecretText& line)
{
    if (!isatty(STDIN_FILENO))
        return false;
    termios saved{};
    if (tcgetattr(STDIN_FILENO, &saved) != 0)
        return false;
    termios quiet = saved;
    quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
    quiet.c_lflag |= ECHONL;
    if (tcsetattr(STDIN_FILENO, TCSANOW, &quiet) != 0)
        return false;
    Prompt(prompt);
    const bool read = GatherLine(line, [](char& c) {
        const ssize_t got = ::read(STDIN_FILENO, &c, 1);
        if (got < 0 && errno == EINTR)
            return -1;
        return got > 0 ? 1 : 0;
    });
    tcsetattr(STDIN_FILENO, TCSANOW, &saved);
    return read;
}
#endif

}  // namespace

std::string AskPassphrase(bool confirm, SecretText& passphrase)
{
    passphrase.Clear();
    if (!ReadHidden("Passphrase: ", passphrase)) {
        passphrase.Clear();
        return "no console to ask for the passphrase at: give it with --passphrase-file FILE";
    }
    if (passphrase.Empty())
        return kEmptyRefused;
    if (!confirm)
        return {};
    SecretText again;
    const bool read = ReadHidden("Passphrase again: ", again);
    if (!read || !(again == passphrase)) {
        passphrase.Clear();
        return "the two passphrases differ";
    }
    return {};
}

std::string ReadPassphraseFile(const std::string& name, SecretText& passphrase)
{
    passphrase.Clear();
    std::string refusal;
    errno = 0;
    FileHandle opened(OpenPlainFile(name.c_str(), refusal));
    if (!refusal.empty())
        return name + ": is " + refusal + ", not a passphrase file";
    std::FILE* const file = opened.get();
    if (!file)
        return name + ": cannot open the passphrase file (" + std::strerror(errno) + ")";
    // Unbuffered: no copy of the passphrase in a stream buffer.
    std::setvbuf(file, nullptr, _IONBF, 0);
    std::size_t read = 0;
    for (int c = std::fgetc(file); c != EOF && c != '\n'; c = std::fgetc(file)) {
        if (++read > kMostPassphraseBytes) {
            passphrase.Clear();
            return name + ": its first line is longer than " +
                   std::to_string(kMostPassphraseBytes) +
                   " bytes: not a passphrase (the passphrase goes alone on the first line)";
        }
        if (c != '\r')
            passphrase.Append(static_cast<char>(c));
    }
    if (std::ferror(file) != 0) {
        passphrase.Clear();
        return name + ": cannot read the passphrase file";
    }
    if (passphrase.Empty())
        return name + ": " + kEmptyRefused;
    return {};
}

std::string PassphraseFileNote(const std::string& name)
{
    SecretText line;
    if (name.empty() || !ReadPassphraseFile(name, line).empty() ||
        IsUtf8(std::string_view(line.Data(), line.Size())))
        return {};
    return "; " + name +
           " holds bytes that are not UTF-8: its first line is used byte for byte, so a "
           "passphrase saved in another code page is another passphrase (save the file as "
           "UTF-8)";
}

std::string GetPassphrase(const std::string& file, bool confirm, SecretText& passphrase)
{
    return file.empty() ? AskPassphrase(confirm, passphrase) : ReadPassphraseFile(file, passphrase);
}

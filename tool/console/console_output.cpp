#include "tool/console/console_output.h"

#ifndef _WIN32

ConsoleOutput::ConsoleOutput() = default;
ConsoleOutput::~ConsoleOutput() = default;
void UseConsoleEncoding(ConsoleEncoding) {}
bool StandardOutputIsConsole() { return false; }
void HighlightConsoleText(bool) {}

#else

#include <windows.h>
#include <fcntl.h>
#include <io.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

bool IsConsole(int fd)
{
    const auto handle = reinterpret_cast<HANDLE>(_get_osfhandle(fd));
    DWORD mode = 0;
    return handle != INVALID_HANDLE_VALUE && GetConsoleMode(handle, &mode);
}

void WriteToConsole(HANDLE console, const std::u16string& text)
{
    // In pieces the console takes at once, never between the halves of a surrogate pair.
    constexpr std::size_t kPiece = 8192;
    for (std::size_t at = 0; at < text.size();) {
        std::size_t length = std::min(kPiece, text.size() - at);
        if (at + length < text.size() && text[at + length - 1] >= 0xD800 &&
            text[at + length - 1] < 0xDC00)
            --length;
        DWORD written = 0;
        if (!WriteConsoleW(console, text.data() + at, static_cast<DWORD>(length), &written,
                           nullptr) ||
            written == 0)
            return;  // a console that takes nothing: drop it rather than spin
        at += written;
    }
}

// The standard streams that are consoles, pointed at one pipe (so that their
// order survives); a thread turns the pipe's bytes into console text.
class ConsoleRedirect {
public:
    ConsoleRedirect(bool output, bool error)
    {
        HANDLE writeEnd = nullptr;
        if (!CreatePipe(&readEnd_, &writeEnd, nullptr, 1 << 16))
            return;
        const int pipeFd = _open_osfhandle(reinterpret_cast<intptr_t>(writeEnd), _O_BINARY);
        if (pipeFd < 0) {
            CloseHandle(writeEnd);
            return;
        }
        std::fflush(stdout);
        std::fflush(stderr);
        for (int fd : {1, 2}) {
            if (!(fd == 1 ? output : error))
                continue;
            const int saved = _dup(fd);
            if (saved < 0)
                continue;
            if (_dup2(pipeFd, fd) != 0) {
                _close(saved);
                continue;
            }
            saved_.push_back({fd, saved});
        }
        _close(pipeFd);
        if (saved_.empty())
            return;
        console_ = reinterpret_cast<HANDLE>(_get_osfhandle(saved_.front().copy));
        // Unbuffered, so that output and error reach the pipe in the order written.
        std::setvbuf(stdout, nullptr, _IONBF, 0);
        reader_ = std::thread([this] { Pump(); });
    }

    ~ConsoleRedirect()
    {
        std::fflush(stdout);
        std::fflush(stderr);
        // Restoring the descriptors closes the pipe's last write ends: the thread
        // drains what is left and ends.
        for (const Saved& saved : saved_)
            _dup2(saved.copy, saved.fd);
        if (reader_.joinable())
            reader_.join();
        WriteToConsole(console_, decoder_.Finish());
        for (const Saved& saved : saved_)
            _close(saved.copy);
        if (readEnd_)
            CloseHandle(readEnd_);
    }
    ConsoleRedirect(const ConsoleRedirect&) = delete;
    ConsoleRedirect& operator=(const ConsoleRedirect&) = delete;

    // Waits until the pipe is empty and all of it shown, then changes the encoding.
    void SwitchTo(ConsoleEncoding encoding)
    {
        WhenShown([&] { WriteToConsole(console_, decoder_.SwitchTo(encoding)); });
    }

    // What standard output writes from now on: black on yellow, or as the console had it.
    void Highlight(bool on)
    {
        HANDLE console = OutputConsole();
        if (!console)
            return;
        WhenShown([&] {
            CONSOLE_SCREEN_BUFFER_INFO info{};
            if (!highlighted_ && GetConsoleScreenBufferInfo(console, &info))
                plainAttributes_ = info.wAttributes;
            constexpr WORD kHighlight = BACKGROUND_RED | BACKGROUND_GREEN | BACKGROUND_INTENSITY;
            SetConsoleTextAttribute(console, on ? kHighlight : plainAttributes_);
            highlighted_ = on;
        });
    }

    // The console standard output was, or null when it was no console.
    HANDLE OutputConsole() const
    {
        for (const Saved& saved : saved_) {
            if (saved.fd == 1)
                return reinterpret_cast<HANDLE>(_get_osfhandle(saved.copy));
        }
        return nullptr;
    }

private:
    // Runs `step` once everything written so far has reached the console.
    template <class Step>
    void WhenShown(Step step)
    {
        std::fflush(stdout);
        std::fflush(stderr);
        for (;;) {
            {
                const std::lock_guard<std::mutex> hold(lock_);
                DWORD waiting = 0;
                if (!PeekNamedPipe(readEnd_, nullptr, 0, nullptr, &waiting, nullptr) ||
                    waiting == 0) {
                    step();
                    return;
                }
            }
            Sleep(1);
        }
    }

    struct Saved {
        int fd;
        int copy;  // the console's own descriptor, given back at the end
    };

    // Reads only what the pipe already holds, under the lock, so that SwitchTo
    // sees an empty pipe only once everything has been shown.
    void Pump()
    {
        std::vector<char> block(1 << 16);
        for (;;) {
            DWORD waiting = 0;
            {
                const std::lock_guard<std::mutex> hold(lock_);
                if (!PeekNamedPipe(readEnd_, nullptr, 0, nullptr, &waiting, nullptr))
                    break;  // every write end closed, and nothing left
                if (waiting > 0) {
                    DWORD got = 0;
                    if (!ReadFile(readEnd_, block.data(),
                                  std::min<DWORD>(waiting, static_cast<DWORD>(block.size())), &got,
                                  nullptr))
                        break;
                    WriteToConsole(console_, decoder_.Decode(std::string_view(block.data(), got)));
                }
            }
            if (waiting == 0)
                Sleep(1);
        }
    }

    HANDLE readEnd_ = nullptr;
    HANDLE console_ = nullptr;
    WORD plainAttributes_ = FOREGROUND_RED | FOREGROUND_GREEN | FOREGROUND_BLUE;
    bool highlighted_ = false;
    std::vector<Saved> saved_;
    std::mutex lock_;
    ConsoleTextDecoder decoder_;
    std::thread reader_;
};

std::unique_ptr<ConsoleRedirect> active;

}  // namespace

ConsoleOutput::ConsoleOutput()
{
    const bool output = IsConsole(1);
    const bool error = IsConsole(2);
    if (output || error)
        active = std::make_unique<ConsoleRedirect>(output, error);
}

ConsoleOutput::~ConsoleOutput() { active.reset(); }

void UseConsoleEncoding(ConsoleEncoding encoding)
{
    if (active)
        active->SwitchTo(encoding);
}

bool StandardOutputIsConsole() { return active && active->OutputConsole(); }

void HighlightConsoleText(bool on)
{
    if (active)
        active->Highlight(on);
}

#endif

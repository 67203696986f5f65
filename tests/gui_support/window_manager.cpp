#include "tests/gui_support/window_manager.h"

#include <cstdlib>
#include <fstream>
#include <iterator>

namespace gui_test {

namespace {

// The Unix path of the answer file, and the same file as Wine's Z: drive shows it.
std::string AnswerFile()
{
    return "/tmp/tarnwell-window-manager-" + std::to_string(GetCurrentProcessId()) + ".txt";
}

std::string AsSeenFromWine(const std::string& unixPath)
{
    std::string path = "Z:" + unixPath;
    for (char& c : path)
        if (c == '/')
            c = '\\';
    return path;
}

// Waits while Wine answers the X display for this thread (the window manager asks a
// window to take the focus, and waits for it), without dispatching any posted message:
// a test's timer inside a modal loop must not run its next step meanwhile.
void LetWineAnswerTheDisplay(DWORD ms)
{
    MsgWaitForMultipleObjects(0, nullptr, FALSE, ms, QS_ALLINPUT);
    constexpr UINT kNoSuchMessage = WM_APP + 0x3F00;
    MSG message;
    PeekMessageA(&message, nullptr, kNoSuchMessage, kNoSuchMessage, PM_NOREMOVE);
}

// Runs a command of the Unix shell to its end; answers what it printed. Wine does not
// follow a Unix program's end (its process handle is signalled at once): the answer
// is written under another name and renamed when the command has ended.
std::string RunOnTheDisplay(const std::string& command)
{
    const std::string answer = AnswerFile();
    const std::string file = AsSeenFromWine(answer);
    DeleteFileA(file.c_str());
    std::string line = "/bin/sh -c \"timeout 10 " + command + " > " + answer + ".part 2>&1; mv " +
                       answer + ".part " + answer + "\"";
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION info{};
    if (!CreateProcessA(nullptr, &line[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                        &info))
        return {};
    CloseHandle(info.hThread);
    CloseHandle(info.hProcess);
    for (int waited = 0;
         waited < 15000 && GetFileAttributesA(file.c_str()) == INVALID_FILE_ATTRIBUTES;
         waited += 20)
        LetWineAnswerTheDisplay(20);
    std::string text;
    {
        std::ifstream in(file, std::ios::binary);
        text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    DeleteFileA(file.c_str());
    return text;
}

}  // namespace

bool WindowManagerRuns()
{
    return RunOnTheDisplay("xprop -root _NET_SUPPORTING_WM_CHECK").find("window id #") !=
           std::string::npos;
}

bool WindowManagerWanted() { return std::getenv("TARNWELL_UNDER_WINDOW_MANAGER") != nullptr; }

unsigned long XWindowOf(HWND window)
{
    return static_cast<unsigned long>(
        reinterpret_cast<UINT_PTR>(GetPropA(window, "__wine_x11_whole_window")));
}

unsigned long ActiveXWindow()
{
    return std::strtoul(RunOnTheDisplay("xdotool getactivewindow").c_str(), nullptr, 10);
}

bool ActivateAsTheUser(HWND window)
{
    const unsigned long x = XWindowOf(window);
    if (x == 0)
        return false;
    RunOnTheDisplay("xdotool windowactivate --sync " + std::to_string(x));
    return BecomesActive(window);
}

bool BecomesActive(HWND window, DWORD timeoutMs)
{
    const unsigned long x = XWindowOf(window);
    for (DWORD waited = 0; x != 0; waited += 50) {
        if (ActiveXWindow() == x)
            return true;
        if (waited >= timeoutMs)
            return false;
        LetWineAnswerTheDisplay(50);
    }
    return false;
}

void TypeOnTheDisplay(const std::string& keys) { RunOnTheDisplay("xdotool key " + keys); }

std::string DescribeActiveWindow()
{
    return RunOnTheDisplay("xdotool getactivewindow getwindowname");
}

}  // namespace gui_test

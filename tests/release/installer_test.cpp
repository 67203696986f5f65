// The installer as a Windows user meets it: installed silently for this user,
// the program started the way its Start-menu shortcut starts it, an entry
// written and checked with the installed tool, then uninstalled silently: the
// programs, the shortcuts and the PATH entry go, the diary stays.
#include <gtest/gtest.h>

#include <windows.h>
#include <objbase.h>
#include <shlobj.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "res/resource.h"
#include "res/version.h"
#include "tests/e2e/program_driver.h"

namespace {

const char* const kUninstallKey =
    "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Tarnwell";

std::string ShellFolder(int csidl)
{
    char path[MAX_PATH] = {};
    if (FAILED(SHGetFolderPathA(nullptr, csidl, nullptr, SHGFP_TYPE_CURRENT, path)))
        return {};
    return path;
}

bool Exists(const std::string& path)
{
    return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

bool SamePath(const std::string& a, const std::string& b)
{
    return lstrcmpiA(a.c_str(), b.c_str()) == 0;
}

std::vector<unsigned char> FileBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Starts a command line with the null device for its standard handles: the
// installer, the uninstaller's copy of itself and the program it runs must not
// keep the test's output open (the test runner waits for it to close).
bool StartQuietly(std::string commandLine, PROCESS_INFORMATION& info)
{
    SECURITY_ATTRIBUTES inherited{sizeof inherited, nullptr, TRUE};
    const HANDLE nothing =
        CreateFileA("NUL", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                    &inherited, OPEN_EXISTING, 0, nullptr);
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    if (nothing != INVALID_HANDLE_VALUE) {
        startup.dwFlags = STARTF_USESTDHANDLES;
        startup.hStdInput = startup.hStdOutput = startup.hStdError = nothing;
    }
    const bool started =
        CreateProcessA(nullptr, &commandLine[0], nullptr, nullptr, nothing != INVALID_HANDLE_VALUE,
                       0, nullptr, nullptr, &startup, &info);
    if (nothing != INVALID_HANDLE_VALUE)
        CloseHandle(nothing);
    return started;
}

// Runs a command line to its end; answers its exit code, or -1.
long RunToEnd(std::string commandLine)
{
    PROCESS_INFORMATION info{};
    if (!StartQuietly(std::move(commandLine), info))
        return -1;
    CloseHandle(info.hThread);
    DWORD code = 0;
    const bool ended = WaitForSingleObject(info.hProcess, 120000) == WAIT_OBJECT_0;
    GetExitCodeProcess(info.hProcess, &code);
    CloseHandle(info.hProcess);
    return ended ? static_cast<long>(code) : -1;
}

struct Shortcut {
    bool read = false;
    std::string target;
    std::string workingFolder;
    std::string arguments;
};

// What the shell reads from a .lnk file when the user starts it.
Shortcut ReadShortcut(const std::string& path)
{
    Shortcut shortcut;
    IShellLinkA* link = nullptr;
    if (FAILED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkA,
                                reinterpret_cast<void**>(&link))))
        return shortcut;
    IPersistFile* file = nullptr;
    if (SUCCEEDED(link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file)))) {
        std::wstring widePath(path.begin(), path.end());
        char target[MAX_PATH] = {};
        char folder[MAX_PATH] = {};
        char arguments[1024] = {};
        if (SUCCEEDED(file->Load(widePath.c_str(), STGM_READ)) &&
            SUCCEEDED(link->GetPath(target, MAX_PATH, nullptr, SLGP_RAWPATH)) &&
            SUCCEEDED(link->GetWorkingDirectory(folder, MAX_PATH)) &&
            SUCCEEDED(link->GetArguments(arguments, sizeof arguments))) {
            shortcut = {true, target, folder, arguments};
        }
        file->Release();
    }
    link->Release();
    return shortcut;
}

bool UninstallEntryExists()
{
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, kUninstallKey, 0, KEY_READ, &key) != ERROR_SUCCESS)
        return false;
    RegCloseKey(key);
    return true;
}

// A value of HKCU, or "(none)".
std::string UserValue(const char* key, const char* name)
{
    char value[4096] = {};
    DWORD size = sizeof value - 1;
    if (RegGetValueA(HKEY_CURRENT_USER, key, name,
                     RRF_RT_REG_SZ | RRF_RT_REG_EXPAND_SZ | RRF_NOEXPAND, nullptr, value,
                     &size) != ERROR_SUCCESS)
        return "(none)";
    return value;
}

DWORD UserNumber(const char* key, const char* name)
{
    DWORD value = 0;
    DWORD size = sizeof value;
    if (RegGetValueA(HKEY_CURRENT_USER, key, name, RRF_RT_REG_DWORD, nullptr, &value, &size) !=
        ERROR_SUCCESS)
        return 0;
    return value;
}

// The user's own PATH, which the installer extends and the uninstaller restores.
const char* const kEnvironment = "Environment";
const char* const kUsersPath = "C:\\Users Tools\\bin;%SystemRoot%\\Tools";

void SetUsersPath(const char* path)
{
    HKEY key = nullptr;
    if (RegCreateKeyExA(HKEY_CURRENT_USER, kEnvironment, 0, nullptr, 0, KEY_WRITE, nullptr, &key,
                        nullptr) != ERROR_SUCCESS)
        return;
    if (path)
        RegSetValueExA(key, "Path", 0, REG_EXPAND_SZ, reinterpret_cast<const BYTE*>(path),
                       static_cast<DWORD>(strlen(path) + 1));
    else
        RegDeleteValueA(key, "Path");
    RegCloseKey(key);
}

bool SameBytes(const std::string& a, const std::string& b) { return FileBytes(a) == FileBytes(b); }

class InstallerTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(SUCCEEDED(CoInitialize(nullptr)));
        ASSERT_FALSE(programs.empty());
        ASSERT_FALSE(diary.empty());
        // Nothing from an earlier run may stand in for what this one does.
        e2e::RemoveTree(installFolder);
        e2e::RemoveTree(diary);
        DeleteFileA(shortcut.c_str());
        RegDeleteKeyA(HKEY_CURRENT_USER, kUninstallKey);
        usersPath = UserValue(kEnvironment, "Path");
        SetUsersPath(kUsersPath);
    }
    void TearDown() override
    {
        e2e::RemoveTree(installFolder);
        e2e::RemoveTree(diary);
        DeleteFileA(shortcut.c_str());
        DeleteFileA(consoleShortcut.c_str());
        DeleteFileA(deskShortcut.c_str());
        SetUsersPath(usersPath == "(none)" ? nullptr : usersPath.c_str());
        CoUninitialize();
    }

    const std::string programs = ShellFolder(CSIDL_LOCAL_APPDATA) + "\\Programs";
    const std::string installFolder = programs + "\\Tarnwell";
    const std::string diary = ShellFolder(CSIDL_PERSONAL) + "\\Tarnwell";
    const std::string shortcut = ShellFolder(CSIDL_PROGRAMS) + "\\Tarnwell.lnk";
    const std::string consoleShortcut = ShellFolder(CSIDL_PROGRAMS) + "\\Tarnwell command line.lnk";
    const std::string deskShortcut = ShellFolder(CSIDL_PROGRAMS) + "\\Tarnwell Desk.lnk";
    std::string usersPath;
};

TEST_F(InstallerTest, InstallsForTheUserRunsFromItsShortcutAndUninstallsLeavingTheDiary)
{
    ASSERT_EQ(0, RunToEnd("\"" + e2e::BuildFolder() + "\\Tarnwell-Setup.exe\" /S"));
    for (const char* file :
         {"TARNWL.EXE", "TWTOOL.EXE", "TWDESK.EXE", "TARNWL.HLP", "Uninstall.exe"})
        EXPECT_TRUE(Exists(installFolder + "\\" + file)) << file;
    for (const char* file : {"TARNWL.EXE", "TWTOOL.EXE", "TWDESK.EXE"})
        EXPECT_TRUE(
            SameBytes(installFolder + "\\" + file, e2e::BuildFolder() + "\\release\\" + file))
            << file << " is not the stripped copy";
    EXPECT_TRUE(Exists(diary)) << "the diary folder is made at install";
    EXPECT_TRUE(UninstallEntryExists());
    EXPECT_EQ(TARNWELL_PUBLISHER, UserValue(kUninstallKey, "Publisher"));
    EXPECT_EQ(TARNWELL_VERSION_TEXT, UserValue(kUninstallKey, "DisplayVersion"));
    const std::string icon = UserValue(kUninstallKey, "DisplayIcon");
    EXPECT_TRUE(SamePath(installFolder + "\\TARNWL.EXE", icon.substr(0, icon.rfind(',')))) << icon;
    // In KiB: the three programs (each with the crypto library of sealed
    // diaries), the help and the uninstaller, about 10 MiB.
    const DWORD estimated = UserNumber(kUninstallKey, "EstimatedSize");
    EXPECT_GT(estimated, 4096u);
    EXPECT_LT(estimated, 16384u);
    EXPECT_EQ(std::string(kUsersPath) + ";" + installFolder, UserValue(kEnvironment, "Path"))
        << "the install folder goes at the end of the user's own PATH";

    const Shortcut console = ReadShortcut(consoleShortcut);
    ASSERT_TRUE(console.read) << consoleShortcut;
    EXPECT_TRUE(console.target.size() > 8 &&
                SamePath("\\cmd.exe", console.target.substr(console.target.size() - 8)))
        << console.target;
    EXPECT_TRUE(SamePath(diary, console.workingFolder)) << console.workingFolder;
    EXPECT_NE(std::string::npos, console.arguments.find(installFolder + "\\TWTOOL.EXE"))
        << console.arguments;
    EXPECT_EQ(0, console.arguments.rfind("/k ", 0)) << "the console stays open";

    const Shortcut desk = ReadShortcut(deskShortcut);
    ASSERT_TRUE(desk.read) << deskShortcut;
    EXPECT_TRUE(SamePath(installFolder + "\\TWDESK.EXE", desk.target)) << desk.target;
    EXPECT_TRUE(SamePath(diary, desk.workingFolder)) << "the Desk opens the diary folder's diary";

    const Shortcut link = ReadShortcut(shortcut);
    ASSERT_TRUE(link.read) << shortcut;
    EXPECT_TRUE(SamePath(installFolder + "\\TARNWL.EXE", link.target)) << link.target;
    EXPECT_TRUE(SamePath(diary, link.workingFolder)) << link.workingFolder;

    {
        e2e::Program program(link.target, link.workingFolder);
        ASSERT_TRUE(program.Started());
        HWND add =
            e2e::FillAddDialog(program, "Installed, and the first entry written.", IDC_MOOD_P1);
        ASSERT_NE(nullptr, add);
        e2e::PostCommand(add, IDOK);
        ASSERT_TRUE(program.WaitForWindowGone("Add New Entry"));
        program.Command(IDM_EXIT);
        ASSERT_TRUE(program.WaitForExit());
    }
    const std::vector<unsigned char> entries = FileBytes(diary + "\\TARNWLE.DAT");
    const std::vector<unsigned char> index = FileBytes(diary + "\\TARNWLI.DAT");
    ASSERT_FALSE(entries.empty()) << "the entry went into the shortcut's working folder";
    ASSERT_EQ(28u, index.size());
    EXPECT_EQ(0, RunToEnd("\"" + installFolder + "\\TWTOOL.EXE\" --dir \"" + diary + "\" check"))
        << "the installed tool reads the diary the program wrote";

    // The uninstaller runs from a copy of itself and returns at once: wait for its work.
    ASSERT_EQ(0, RunToEnd("\"" + installFolder + "\\Uninstall.exe\" /S"));
    EXPECT_TRUE(e2e::WaitFor(
        [&] {
            return !Exists(installFolder) && !Exists(shortcut) && !Exists(consoleShortcut) &&
                   !Exists(deskShortcut);
        },
        60000))
        << "a program or a shortcut is still there";
    EXPECT_EQ(kUsersPath, UserValue(kEnvironment, "Path")) << "the user's own PATH is as it was";
    // Its last step, after the folder has gone.
    EXPECT_TRUE(e2e::WaitFor([] { return !UninstallEntryExists(); }, 10000))
        << "the uninstall entry is still there";
    EXPECT_TRUE(entries == FileBytes(diary + "\\TARNWLE.DAT"))
        << "the uninstaller touched the diary";
    EXPECT_TRUE(index == FileBytes(diary + "\\TARNWLI.DAT"));
}

// The windows and controls of the interactive installer, found by their texts.
struct FoundWindow {
    const char* text;
    const char* className;
    HWND hwnd = nullptr;
};

BOOL CALLBACK FindByText(HWND hwnd, LPARAM found)
{
    auto* wanted = reinterpret_cast<FoundWindow*>(found);
    char text[2048] = {};
    char className[64] = {};
    GetWindowTextA(hwnd, text, sizeof text);
    GetClassNameA(hwnd, className, sizeof className);
    if (strstr(text, wanted->text) && lstrcmpiA(className, wanted->className) == 0) {
        wanted->hwnd = hwnd;
        return FALSE;
    }
    return TRUE;
}

HWND ChildWithText(HWND parent, const char* text, const char* className)
{
    FoundWindow found{text, className};
    EnumChildWindows(parent, FindByText, reinterpret_cast<LPARAM>(&found));
    return found.hwnd;
}

BOOL CALLBACK KeepCaption(HWND hwnd, LPARAM captions)
{
    char text[256] = {};
    GetWindowTextA(hwnd, text, sizeof text);
    if (text[0] && IsWindowVisible(hwnd))
        *reinterpret_cast<std::string*>(captions) += std::string("[") + text + "] ";
    return TRUE;
}

// What is on the screen, for a failure's message.
std::string TopLevelCaptions()
{
    std::string captions;
    EnumWindows(KeepCaption, reinterpret_cast<LPARAM>(&captions));
    return captions;
}

struct SetupWindow {
    std::string caption;
    HWND hwnd = nullptr;
};

BOOL CALLBACK KeepSetupWindow(HWND hwnd, LPARAM found)
{
    auto* wanted = reinterpret_cast<SetupWindow*>(found);
    char text[256] = {};
    GetWindowTextA(hwnd, text, sizeof text);
    if (IsWindowVisible(hwnd) && std::string(text).rfind(wanted->caption, 0) == 0 &&
        GetDlgItem(hwnd, IDOK)) {
        wanted->hwnd = hwnd;
        return FALSE;
    }
    return TRUE;
}

// The installer's window: its caption (NSIS may add a blank) and its Next button.
HWND FindSetupWindow(const std::string& caption)
{
    SetupWindow found{caption};
    EnumWindows(KeepSetupWindow, reinterpret_cast<LPARAM>(&found));
    return found.hwnd;
}

// The height a static control's text takes when wrapped as the control wraps it,
// in its own font and width.
int WrappedTextHeight(HWND control)
{
    char text[2048] = {};
    GetWindowTextA(control, text, sizeof text);
    RECT client{};
    GetClientRect(control, &client);
    HDC dc = GetDC(control);
    const HGDIOBJ old =
        SelectObject(dc, reinterpret_cast<HGDIOBJ>(SendMessageA(control, WM_GETFONT, 0, 0)));
    RECT needed = client;
    DrawTextA(dc, text, -1, &needed, DT_CALCRECT | DT_WORDBREAK | DT_EXPANDTABS | DT_NOPREFIX);
    SelectObject(dc, old);
    ReleaseDC(control, dc);
    return static_cast<int>(needed.bottom - needed.top);
}

RECT ScreenRect(HWND window)
{
    RECT rect{};
    GetWindowRect(window, &rect);
    return rect;
}

// A window left open by a failed step must not outlive the test: its process
// would hold the test runner's output open.
void EndProcessOf(HWND window)
{
    DWORD pid = 0;
    if (!IsWindow(window) || !GetWindowThreadProcessId(window, &pid))
        return;
    if (const HANDLE process = OpenProcess(PROCESS_TERMINATE, FALSE, pid)) {
        TerminateProcess(process, 1);
        CloseHandle(process);
    }
}

void ClickNext(HWND setup)
{
    PostMessageA(setup, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED),
                 reinterpret_cast<LPARAM>(GetDlgItem(setup, IDOK)));
}

TEST_F(InstallerTest, TheLastPageSaysWhereTheDiaryLivesAndRunsTarnwellThere)
{
    std::string commandLine = "\"" + e2e::BuildFolder() + "\\Tarnwell-Setup.exe\"";
    PROCESS_INFORMATION setupProcess{};
    ASSERT_TRUE(StartQuietly(commandLine, setupProcess));
    CloseHandle(setupProcess.hThread);
    const std::string caption = std::string("Tarnwell ") + TARNWELL_VERSION_TEXT + " Setup";
    HWND setup = nullptr;
    EXPECT_TRUE(e2e::WaitFor([&] { return (setup = FindSetupWindow(caption)) != nullptr; }, 30000))
        << caption << ": " << TopLevelCaptions();
    HWND run = nullptr;
    if (setup) {
        ClickNext(setup);  // the folder page's Install
        EXPECT_TRUE(e2e::WaitFor(
            [&] { return (run = ChildWithText(setup, "Run Tarnwell", "Button")) != nullptr; },
            60000))
            << "no finish page offering to run Tarnwell";
    }
    if (run) {
        EXPECT_EQ(BST_CHECKED, SendMessageA(run, BM_GETCHECK, 0, 0));
        HWND where = ChildWithText(setup, "Documents\\Tarnwell", "Static");
        ASSERT_NE(nullptr, where) << "the page does not say where the diary lives";
        char text[2048] = {};
        GetWindowTextA(where, text, sizeof text);
        EXPECT_NE(nullptr, strstr(text, "back it up")) << text;
        for (const char* file : {"TARNWLE.DAT", "TARNWLI.DAT", "TARNWL.CFG"})
            EXPECT_NE(nullptr, strstr(text, file)) << text;
        EXPECT_NE(nullptr, strstr(text, "Tarnwell command line")) << text;
        // Every word of it is on the page: the wrapped text fits its control, which
        // the box below does not cover.
        RECT client{};
        GetClientRect(where, &client);
        EXPECT_LE(WrappedTextHeight(where), client.bottom) << "the page cuts its text: " << text;
        const RECT textRect = ScreenRect(where);
        const RECT runRect = ScreenRect(run);
        RECT both{};
        EXPECT_FALSE(IntersectRect(&both, &textRect, &runRect)) << "Run Tarnwell covers the text";
        RECT page{};
        GetClientRect(setup, &page);
        MapWindowPoints(setup, nullptr, reinterpret_cast<POINT*>(&page), 2);
        EXPECT_LE(runRect.bottom, page.bottom) << "Run Tarnwell is off the page";
        ClickNext(setup);  // Finish, with Run Tarnwell ticked
    }
    // Started in the diary folder: the store makes its files there at once.
    HWND frame = nullptr;
    EXPECT_TRUE(e2e::WaitFor(
        [&] {
            frame = FindWindowA(nullptr, "Tarnwell *** v" TARNWELL_VERSION_TEXT " ***");
            return frame != nullptr;
        },
        30000));
    EXPECT_TRUE(e2e::WaitFor([&] { return Exists(diary + "\\TARNWLI.DAT"); }, 10000))
        << "Tarnwell did not start in " << diary;
    if (frame) {
        DWORD pid = 0;
        GetWindowThreadProcessId(frame, &pid);
        HANDLE program = OpenProcess(SYNCHRONIZE, FALSE, pid);
        PostMessageA(frame, WM_COMMAND, IDM_EXIT, 0);
        if (program) {
            EXPECT_EQ(WAIT_OBJECT_0, WaitForSingleObject(program, 20000));
            CloseHandle(program);
        }
    }
    const bool setupEnded = WaitForSingleObject(setupProcess.hProcess, 60000) == WAIT_OBJECT_0;
    EXPECT_TRUE(setupEnded) << TopLevelCaptions();
    if (!setupEnded)
        TerminateProcess(setupProcess.hProcess, 1);
    CloseHandle(setupProcess.hProcess);

    // The uninstaller, as the user starts it from Settings: its page says the diary stays.
    ASSERT_EQ(0, RunToEnd("\"" + installFolder + "\\Uninstall.exe\""));
    HWND uninstall = nullptr;
    EXPECT_TRUE(e2e::WaitFor(
        [&] { return (uninstall = FindSetupWindow("Tarnwell Uninstall")) != nullptr; }, 30000))
        << TopLevelCaptions();
    if (uninstall) {
        HWND kept = nullptr;
        EXPECT_TRUE(e2e::WaitFor([&] {
            return (kept = ChildWithText(uninstall, "Documents\\Tarnwell", "Static"));
        })) << "the uninstaller does not say what becomes of the diary";
        if (kept) {
            char text[1024] = {};
            GetWindowTextA(kept, text, sizeof text);
            EXPECT_NE(nullptr, strstr(text, "are kept")) << text;
            RECT client{};
            GetClientRect(kept, &client);
            EXPECT_LE(WrappedTextHeight(kept), client.bottom) << "the page cuts its text: " << text;
        }
        ClickNext(uninstall);  // Uninstall
        HWND close = nullptr;
        EXPECT_TRUE(e2e::WaitFor(
            [&] {
                return (close = ChildWithText(uninstall, "Close", "Button")) &&
                       IsWindowEnabled(close);
            },
            60000));
        // Close: the button can be enabled a moment before its page takes a click, so
        // it is clicked again every half second until the window goes.
        int polls = 0;
        EXPECT_TRUE(e2e::WaitFor(
            [&] {
                if (polls++ % 25 == 0)
                    ClickNext(uninstall);
                return !IsWindow(uninstall);
            },
            30000))
            << "the uninstaller stays open";
        EndProcessOf(uninstall);
    }
    EXPECT_TRUE(e2e::WaitFor([&] { return !Exists(installFolder); }, 60000));
    EXPECT_TRUE(Exists(diary)) << "the uninstaller removed the diary folder";
}

}  // namespace

/*
 * Runs the diary program as a separate process and works its windows from the test. A DiaryFolder
 * supplies the working directory, and a Program launched there keeps the process handle, process
 * id and frame handle that the later calls rely on. Windows are found by listing the process's
 * visible top-level windows again on each poll. Commands, keys and clicks are posted so that a
 * modal dialog cannot block the test, while text and check states are sent with a time limit
 * because their result is needed at once. The free helpers combine these into whole dialog steps.
 */
#include "tests/e2e/program_driver.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>

#include "res/resource.h"
#include "tests/gui_support/controls.h"

namespace e2e {
// Works depth first, because RemoveDirectoryA refuses a folder that still has contents. Failures
// are not reported, so a missing folder is simply passed over.
void RemoveTree(const std::string& folder)
{
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA((folder + "\\*").c_str(), &found);
    if (search != INVALID_HANDLE_VALUE) {
        do {
            const std::string name = found.cFileName;
            // Following these two entries would recurse into the same folder or climb into its
            // parent.
            if (name == "." || name == "..")
                continue;
            const std::string full = folder + "\\" + name;
            if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
                RemoveTree(full);
            } else {
                // DeleteFileA fails on a read-only file, so the attribute is cleared first.
                SetFileAttributesA(full.c_str(), FILE_ATTRIBUTE_NORMAL);
                DeleteFileA(full.c_str());
            }
        } while (FindNextFileA(search, &found));
        // An open search keeps a handle on the folder, so it is closed before the folder is
        // removed.
        FindClose(search);
    }
    SetFileAttributesA(folder.c_str(), FILE_ATTRIBUTE_NORMAL);
    RemoveDirectoryA(folder.c_str());
}

namespace {

constexpr const char* kFrameTitle = "Tarnwell *** v0.03 WIDE-BETA ***";
constexpr int kMessageBoxTextId = 0xFFFF;

struct WindowSearch {
    DWORD pid;
    std::vector<HWND> found;
};

// Called by EnumWindows for each top-level window on the desktop; lParam carries the WindowSearch.
// Returning FALSE would end the enumeration early.
BOOL CALLBACK CollectProcessWindow(HWND hwnd, LPARAM lParam)
{
    auto* search = reinterpret_cast<WindowSearch*>(lParam);
    DWORD owner = 0;
    GetWindowThreadProcessId(hwnd, &owner);
    if (owner == search->pid && IsWindowVisible(hwnd))
        search->found.push_back(hwnd);
    return TRUE;
}

bool IsDialogClass(HWND hwnd)
{
    // A longer class name is cut to 15 characters, which still cannot equal the six compared
    // below.
    char name[16] = {};
    GetClassNameA(hwnd, name, sizeof name);
    return std::string(name) == "#32770";
}

// The process id separates test runs and the serial separates folders within one run: process 4321
// gets tarnwell-e2e-4321-1, then tarnwell-e2e-4321-2. Windows reuses process ids, so a leftover
// folder of the same name is emptied first.
std::string FreshFolderIn(std::string parent)
{
    if (!parent.empty() && parent.back() != '\\')
        parent += '\\';
    static int serial = 0;
    std::string path = parent + "tarnwell-e2e-" + std::to_string(GetCurrentProcessId()) + "-" +
                       std::to_string(++serial);
    RemoveTree(path);
    CreateDirectoryA(path.c_str(), nullptr);
    return path;
}

std::string TempFolder()
{
    char temp[MAX_PATH] = {};
    GetTempPathA(MAX_PATH, temp);
    return temp;
}

// The dialog that `askedBy` just asked for; a test failure when none opens.
HWND WaitForDialog(const Program& program, const std::string& caption, const char* askedBy)
{
    HWND dialog = program.WaitForWindow(caption);
    EXPECT_NE(nullptr, dialog) << askedBy << " opened no \"" << caption << "\" dialog";
    return dialog;
}

}  // namespace

// The test executable is built beside TARNWL.EXE and TARNWL.HLP.
std::string BuildFolder()
{
    char path[MAX_PATH] = {};
    GetModuleFileNameA(nullptr, path, MAX_PATH);
    std::string folder = path;
    return folder.substr(0, folder.find_last_of("\\/"));
}

DiaryFolder::DiaryFolder() : path_(FreshFolderIn(TempFolder()))
{
    for (const char* name : {"TARNWL.EXE", "TARNWL.HLP"})
        CopyFileA((BuildFolder() + "\\" + name).c_str(), File(name).c_str(), FALSE);
}

// With no program copied here, Program falls back to the build folder's TARNWL.EXE and still uses
// this folder as its current one.
DiaryFolder::DiaryFolder(const std::string& parent) : path_(FreshFolderIn(parent)) {}

DiaryFolder::~DiaryFolder() { RemoveTree(path_); }

std::vector<unsigned char> DiaryFolder::Read(const std::string& name) const
{
    // A missing file reads as an empty vector, just like an empty file; Exists tells the two
    // apart.
    std::ifstream in(File(name), std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void DiaryFolder::Write(const std::string& name, const std::vector<unsigned char>& bytes) const
{
    std::ofstream out(File(name), std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
}

bool DiaryFolder::Exists(const std::string& name) const
{
    return GetFileAttributesA(File(name).c_str()) != INVALID_FILE_ATTRIBUTES;
}

Program::Program(const DiaryFolder& folder, bool waitForFrame)
{
    const std::string own = folder.File("TARNWL.EXE");
    const std::string program = GetFileAttributesA(own.c_str()) != INVALID_FILE_ATTRIBUTES
                                    ? own
                                    : BuildFolder() + "\\TARNWL.EXE";
    Start(program, folder.path(), waitForFrame);
}

Program::Program(const std::string& program, const std::string& workingFolder)
{
    Start(program, workingFolder, true);
}

void Program::Start(const std::string& program, const std::string& workingFolder, bool waitForFrame)
{
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION info{};
    // The quotes keep a path with spaces together as one program name.
    std::string commandLine = "\"" + program + "\"";
    // On failure process_ and frame_ stay null, so Started() and Running() both answer false.
    if (!CreateProcessA(nullptr, &commandLine[0], nullptr, nullptr, FALSE, 0, nullptr,
                        workingFolder.c_str(), &startup, &info))
        return;
    CloseHandle(info.hThread);
    // Holding this handle also keeps Windows from giving pid_ to another process, so the window
    // search cannot match a stranger.
    process_ = info.hProcess;
    pid_ = info.dwProcessId;
    if (waitForFrame)
        WaitForFrame();
}

bool Program::WaitForFrame(DWORD timeoutMs)
{
    frame_ = WaitForWindow(kFrameTitle, timeoutMs);
    return frame_ != nullptr;
}

Program::~Program()
{
    // Kill needs the handle, so it is closed last.
    if (Running())
        Kill();
    if (process_)
        CloseHandle(process_);
}

bool Program::Running() const
{
    return process_ && WaitForSingleObject(process_, 0) == WAIT_TIMEOUT;
}

void Program::Command(int id) const { PostMessageA(frame_, WM_COMMAND, MAKEWPARAM(id, 0), 0); }

void Program::Key(int virtualKey) const
{
    PostMessageA(frame_, WM_KEYDOWN, virtualKey, 1);
    // The key-up value has repeat count 1 plus bits 30 and 31, which mark a key that was down and
    // is now released.
    PostMessageA(frame_, WM_KEYUP, virtualKey, 0xC0000001);
}

std::vector<HWND> Program::VisibleTopLevelWindows() const
{
    WindowSearch search{pid_, {}};
    EnumWindows(CollectProcessWindow, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

// The caption must match exactly. WaitFor tests before it looks at the clock, so even a timeout of
// 0 makes one full check.
HWND Program::WaitForWindow(const std::string& caption, DWORD timeoutMs) const
{
    HWND result = nullptr;
    WaitFor(
        [&] {
            for (HWND hwnd : VisibleTopLevelWindows())
                if (WindowCaption(hwnd) == caption)
                    result = hwnd;
            return result != nullptr;
        },
        timeoutMs);
    return result;
}

// Also true when the process has ended or the window was not open in the first place, so a caller
// who needs proof that it opened must wait for it beforehand.
bool Program::WaitForWindowGone(const std::string& caption, DWORD timeoutMs) const
{
    return WaitFor(
        [&] {
            for (HWND hwnd : VisibleTopLevelWindows())
                if (WindowCaption(hwnd) == caption)
                    return false;
            return true;
        },
        timeoutMs);
}

// On a timeout the result keeps its null hwnd, which callers test before using the texts.
MessageBoxSeen Program::WaitForMessageBox(DWORD timeoutMs) const
{
    MessageBoxSeen box;
    WaitFor(
        [&] {
            for (HWND hwnd : VisibleTopLevelWindows()) {
                if (IsDialogClass(hwnd) && GetDlgItem(hwnd, kMessageBoxTextId)) {
                    box.hwnd = hwnd;
                    box.caption = WindowCaption(hwnd);
                    box.text = GetText(hwnd, kMessageBoxTextId);
                    return true;
                }
            }
            return false;
        },
        timeoutMs);
    return box;
}

HWND Program::GraphWindow() const
{
    // The graph is an MDI child, which EnumWindows does not list, so it is reached through the
    // frame's client window.
    HWND client = FindWindowExA(frame_, nullptr, "MDIClient", nullptr);
    return client ? FindWindowExA(client, nullptr, nullptr, "Mood Graph") : nullptr;
}

void Program::Kill()
{
    if (!process_)
        return;
    TerminateProcess(process_, 9);
    // TerminateProcess returns before the process is gone; the wait lets its file handles close
    // before a test reads or deletes the files.
    WaitForSingleObject(process_, 10000);
}

bool Program::WaitForExit(DWORD timeoutMs)
{
    return process_ && WaitForSingleObject(process_, timeoutMs) == WAIT_OBJECT_0;
}

HWND FillAddDialog(const Program& program, const std::string& text, int moodButton)
{
    program.Key(VK_F2);
    HWND add = WaitForDialog(program, "Add New Entry", "F2");
    if (!add)
        return nullptr;
    SetText(add, IDC_ENTRY_TEXT, text);
    if (moodButton != 0) {
        PostClick(add, moodButton);
        // The click was posted, so the button's state may change only later and has to be polled.
        EXPECT_TRUE(WaitFor([&] { return Checked(add, moodButton); }))
            << "face " << moodButton << " not chosen";
    }
    return add;
}

HWND FillOptionsDialog(const Program& program, const std::string& userName,
                       const std::string& password, bool startMinimized)
{
    program.Command(IDM_OPTIONS);
    HWND options = WaitForDialog(program, "Options", "The Options command");
    if (!options)
        return nullptr;
    SetText(options, IDC_USER_NAME, userName);
    SetText(options, IDC_PASSWORD, password);
    // BM_SETCHECK sets the state outright, where a click would toggle it, so the outcome does not
    // depend on the earlier setting.
    SendMessageTimeoutA(DialogButton(options, IDC_START_MINIMIZED), BM_SETCHECK,
                        startMinimized ? BST_CHECKED : BST_UNCHECKED, 0, SMTO_ABORTIFHUNG, 5000,
                        nullptr);
    EXPECT_EQ(userName, GetText(options, IDC_USER_NAME));
    EXPECT_EQ(startMinimized, Checked(options, IDC_START_MINIMIZED));
    return options;
}

void WriteEntry(const Program& program, const std::string& text, int moodButton)
{
    HWND add = FillAddDialog(program, text, moodButton);
    ASSERT_NE(nullptr, add);
    PostCommand(add, IDOK);
    ASSERT_TRUE(program.WaitForWindowGone("Add New Entry"));
}

void AnswerExpectedBox(const Program& program, const std::string& text, const char* caption)
{
    MessageBoxSeen box = program.WaitForMessageBox();
    ASSERT_NE(nullptr, box.hwnd) << "no message box for: " << text;
    EXPECT_EQ(text, box.text);
    if (caption) {
        EXPECT_EQ(caption, box.caption);
    }
    // The answer follows the text actually shown: "Abort Entry?" gets Yes, "Exported to
    // TARNWL.TXT" gets OK.
    PostCommand(box.hwnd, box.text.find('?') != std::string::npos ? IDYES : IDOK);
    // Waits for the box to be destroyed, so that the next WaitForMessageBox cannot pick it up
    // again.
    EXPECT_TRUE(WaitFor([&] { return !IsWindow(box.hwnd); }));
}

void SetText(HWND dialog, int id, const std::string& text)
{
    SendMessageTimeoutA(GetDlgItem(dialog, id), WM_SETTEXT, 0,
                        reinterpret_cast<LPARAM>(text.c_str()), SMTO_ABORTIFHUNG, 5000, nullptr);
}

std::string GetText(HWND dialog, int id) { return FullWindowText(GetDlgItem(dialog, id)); }

// Sends WM_GETTEXT because GetWindowTextA cannot read a control in another process. Text beyond
// 16383 characters is cut, and a window that does not answer within five seconds gives an empty
// string.
std::string FullWindowText(HWND hwnd)
{
    std::string text(16384, '\0');
    DWORD_PTR length = 0;
    SendMessageTimeoutA(hwnd, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(&text[0]),
                        SMTO_ABORTIFHUNG, 5000, &length);
    text.resize(length);
    return text;
}

std::string WindowCaption(HWND hwnd)
{
    char caption[256] = {};
    GetWindowTextA(hwnd, caption, sizeof caption);
    return caption;
}

void PostCommand(HWND dialog, int id)
{
    // Carries the control's handle and BN_CLICKED, as the notification from a real button press
    // does.
    PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED),
                 reinterpret_cast<LPARAM>(GetDlgItem(dialog, id)));
}

void PostClick(HWND dialog, int id) { PostMessageA(DialogButton(dialog, id), BM_CLICK, 0, 0); }

HWND DialogButton(HWND dialog, int id)
{
    HWND button = gui_test::ButtonWithId(dialog, id);
    return button ? button : GetDlgItem(dialog, id);
}

bool Checked(HWND dialog, int id)
{
    // Stays 0 if the dialog does not answer, which reads as unchecked.
    DWORD_PTR state = 0;
    SendMessageTimeoutA(DialogButton(dialog, id), BM_GETCHECK, 0, 0, SMTO_ABORTIFHUNG, 5000,
                        &state);
    return state == BST_CHECKED;
}

}  // namespace e2e

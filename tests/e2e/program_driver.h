// Drives the real TARNWL.EXE from outside, as its own process: started in a folder
// of the test's, found by its windows' captions, commanded by posted messages.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

namespace e2e {

// A fresh folder holding TARNWL.EXE and TARNWL.HLP from the build, removed at the end.
class DiaryFolder {
public:
    DiaryFolder();
    // A fresh folder inside `parent` (a small disk, say) holding no program files.
    explicit DiaryFolder(const std::string& parent);
    ~DiaryFolder();
    DiaryFolder(const DiaryFolder&) = delete;
    DiaryFolder& operator=(const DiaryFolder&) = delete;

    const std::string& path() const { return path_; }
    std::string File(const std::string& name) const { return path_ + "\\" + name; }
    std::vector<unsigned char> Read(const std::string& name) const;
    void Write(const std::string& name, const std::vector<unsigned char>& bytes) const;
    bool Exists(const std::string& name) const;

private:
    std::string path_;
};

struct MessageBoxSeen {
    HWND hwnd = nullptr;
    std::string caption;
    std::string text;
};

class Program {
public:
    // Starts TARNWL.EXE in the folder and waits for its frame; Started() tells whether it
    // appeared. Without the wait, WaitForFrame comes later (after start-up messages).
    explicit Program(const DiaryFolder& folder, bool waitForFrame = true);
    // Starts `program` with `workingFolder` as its current folder, as a shortcut
    // would, and waits for its frame.
    Program(const std::string& program, const std::string& workingFolder);
    bool WaitForFrame(DWORD timeoutMs = 20000);
    ~Program();  // ends the process if it still runs
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

    bool Started() const { return frame_ != nullptr; }
    HWND frame() const { return frame_; }
    DWORD pid() const { return pid_; }
    bool Running() const;

    // A menu command, as the menu would send it.
    void Command(int id) const;
    // A key pressed on the frame (F2, F3, F4 go through the accelerators).
    void Key(int virtualKey) const;

    // A visible top-level window of the process with that caption, or nullptr after the wait.
    HWND WaitForWindow(const std::string& caption, DWORD timeoutMs = 5000) const;
    // Waits until no visible window of the process has that caption.
    bool WaitForWindowGone(const std::string& caption, DWORD timeoutMs = 5000) const;
    // The process's message box (a dialog with the box's text control), if one opens in time.
    MessageBoxSeen WaitForMessageBox(DWORD timeoutMs = 5000) const;
    std::vector<HWND> VisibleTopLevelWindows() const;

    // The graph window inside the frame, if open.
    HWND GraphWindow() const;

    // Kills the process at once (no clean shut-down), as a crash or power loss would.
    void Kill();
    // Waits for the process to end by itself.
    bool WaitForExit(DWORD timeoutMs = 10000);

private:
    void Start(const std::string& program, const std::string& workingFolder, bool waitForFrame);

    HANDLE process_ = nullptr;
    DWORD pid_ = 0;
    HWND frame_ = nullptr;
};

// F2, then the text typed and, unless moodButton is 0, that face chosen. Answers the
// Add dialog left open for the caller's OK or Cancel, or nullptr (a test failure).
HWND FillAddDialog(const Program& program, const std::string& text, int moodButton = 0);
// Options from the menu, then the name, the password and the Start Minimized box set
// as given. Answers the Options dialog left open for the caller's OK or Cancel, or
// nullptr (a test failure).
HWND FillOptionsDialog(const Program& program, const std::string& userName,
                       const std::string& password, bool startMinimized = false);
// The Add dialog filled as FillAddDialog does, then OK, and waited for until it is
// gone. A test failure (fatal: wrap it in ASSERT_NO_FATAL_FAILURE) when it is not.
void WriteEntry(const Program& program, const std::string& text, int moodButton = 0);
// Waits for a message box with that text (and caption, when given) and answers it:
// Yes for a question, OK otherwise. Fails the test when none appears.
void AnswerExpectedBox(const Program& program, const std::string& text,
                       const char* caption = nullptr);

// Removes the folder and everything below it, read-only files too.
void RemoveTree(const std::string& folder);

// The build folder's TARNWL.EXE, HLP and test executables.
std::string BuildFolder();

// Dialog controls of another process.
void SetText(HWND dialog, int id, const std::string& text);
std::string GetText(HWND dialog, int id);
// The whole text of another process's window (a caption, a pop-up's body).
std::string FullWindowText(HWND hwnd);
std::string WindowCaption(HWND hwnd);
// Posted, so a box the command opens does not block the test.
void PostCommand(HWND dialog, int id);
void PostClick(HWND dialog, int id);
// The push, radio or check button with that id (not another control sharing it).
HWND DialogButton(HWND dialog, int id);
bool Checked(HWND dialog, int id);

// Polls `done` for up to `timeoutMs`.
template <class Done>
bool WaitFor(Done done, DWORD timeoutMs = 5000)
{
    for (DWORD start = GetTickCount();;) {
        if (done())
            return true;
        if (GetTickCount() - start > timeoutMs)
            return false;
        Sleep(20);
    }
}

}  // namespace e2e

// A page of Tarnwell Desk: a child window holding its controls, shown while its
// tab is chosen. The frame hands it its commands, notifications and size.
#pragma once

#include <windows.h>

#include <memory>
#include <string>
#include <vector>

class SecretText;

class DeskPage {
public:
    virtual ~DeskPage() = default;

    // Makes the page's window (hidden) inside `parent` and its controls.
    bool Create(HWND parent);
    virtual const char* Title() const = 0;
    virtual void Layout(int width, int height) = 0;
    // Where the keyboard goes when the page is chosen.
    virtual void Focus() = 0;
    // The diary may have changed (a Refresh, the window gaining the focus).
    virtual void Refresh() = 0;
    virtual void OnCommand(int id, int code) = 0;
    virtual LRESULT OnNotify(const NMHDR& notice) = 0;
    // Messages of the page's own (a search's results): true when handled.
    virtual bool OnMessage(UINT message, WPARAM wParam, LPARAM lParam) = 0;

    HWND window = nullptr;

protected:
    virtual void CreateControls() = 0;
    HWND AddControl(const char* className, const char* text, DWORD style, int id,
                    DWORD exStyle = 0);
    // A label and the control it names, made one after the other (so that the
    // label's access key reaches the control); a screen reader reads the
    // control by the label's words.
    HWND AddLabelled(const char* label, const char* className, DWORD style, int id,
                     DWORD exStyle = 0);
    HWND Control(int id) const { return GetDlgItem(window, id); }
    std::string ControlText(int id) const;
    // The passphrase typed into an edit, which is emptied; the text is never
    // held in a std::string.
    std::shared_ptr<SecretText> TakePassphrase(int id);
    // A long job's bar: moving while it works (how long it takes is not known
    // beforehand), then full when it succeeded and empty when not.
    void ShowWorking(int barId);
    void ShowDone(int barId, bool succeeded);
    // Greys out a control (a Cancel when its work ended); the keyboard's focus,
    // when on it, goes on to the next control rather than to no window.
    void Disable(int id);
    // A folder picked in the system's dialog, written into the edit `editId`.
    void BrowseForFolder(int editId, const char* title);
    // One line of an edit box per line given.
    static std::string JoinedLines(const std::vector<std::string>& lines);
    HFONT font = nullptr;

private:
    static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
};

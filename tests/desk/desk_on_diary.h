// Tarnwell Desk over a diary that TWTOOL.EXE imports from a jrnl text for the
// test, in a folder of the test's own; keys go through the window's own key
// handling, as a user's do.
#pragma once

#include <windows.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "desk/desk_wnd.h"

class DeskOnDiary : public ::testing::Test {
protected:
    // Imports `journal` and opens the Desk on the diary.
    void OpenDesk(const std::string& journal);
    void TearDown() override;

    // The page of that title, shown.
    template <class Page>
    Page& ShowPage(const char* title)
    {
        for (std::size_t index = 0; index < desk->PageCount(); ++index) {
            if (std::string(desk->Page(index).Title()) == title) {
                desk->ShowPage(index);
                return static_cast<Page&>(desk->Page(index));
            }
        }
        ADD_FAILURE() << "no page " << title;
        return static_cast<Page&>(desk->Page(0));
    }

    // Posts the key to `target` and runs the window's messages through its
    // PreTranslateMessage (Tab, the access keys, Enter) until none are left.
    void Key(HWND target, UINT message, WPARAM key) const;
    void PressKey(HWND target, WPARAM key) const { Key(target, WM_KEYDOWN, key); }
    // Alt and a letter: an access key.
    void PressAltKey(HWND target, char letter) const;

    std::filesystem::path DiaryFolder() const { return folder / "diary"; }

    std::filesystem::path folder;
    std::filesystem::path previous;
    CDeskWnd* desk = nullptr;
};

// The frame's status bar: a message pane followed by key-indicator panes.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "toolkit/toolkit_ids.h"
#include "toolkit/window.h"

// Toolkit placement bits of a status bar's style; never passed to the window itself.
#define CBRS_ALIGN_ANY 0xF000
#define CBRS_BOTTOM 0x8000

// Made with new, like the frames: a bar deletes itself once its window is gone.
class CStatusBar : public CWnd {
public:
    CStatusBar();
    ~CStatusBar() override;

    BOOL Create(CWnd* parent, DWORD style = WS_CHILD | WS_VISIBLE | CBRS_BOTTOM,
                UINT id = AFX_IDW_STATUS_BAR);
    // ID_SEPARATOR is the message pane; other ids name string resources with the pane's text.
    BOOL SetIndicators(const UINT* ids, int count);

    int GetCount() const { return static_cast<int>(m_ids.size()); }
    BOOL SetPaneText(int index, const char* text);
    std::string GetPaneText(int index) const;

    // "NUM", "CAPS" and "SCRL" show their text only while their lock key is on.
    void UpdateKeyIndicators();
    // Message pane over the free width, each indicator as wide as its text.
    void LayoutPanes();

    // The live bar whose window this is, or nullptr: how a frame finds its own bar.
    static CStatusBar* FromHandle(HWND hwnd);

protected:
    LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    void PostNcDestroy() override;

private:
    // The bar is the system's status control, subclassed so its messages pass through Route.
    static LRESULT CALLBACK SubclassProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam,
                                         UINT_PTR id, DWORD_PTR bar);
    int TextWidth(const std::string& text) const;

    std::vector<UINT> m_ids;
    std::vector<std::string> m_texts;  // the panes' texts from the string table
};

// Tarnwell Desk's one window: a row of tabs over the chosen page.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "desk/desk_page.h"
#include "toolkit/toolkit.h"

class CDeskWnd : public CFrameWnd {
public:
    CDeskWnd();
    ~CDeskWnd() override;

    bool CreateDesk();
    // The page on show, 0 = Find.
    void ShowPage(std::size_t index);
    DeskPage& Page(std::size_t index) { return *pages[index]; }
    std::size_t PageCount() const { return pages.size(); }
    // The index of the page with that tab title, or PageCount().
    std::size_t IndexOf(const std::string& title) const;

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    BOOL PreTranslateMessage(MSG* msg) override;

protected:
    BOOL OnCreateClient() override;
    HWND ClientAreaWindow() const override { return tabs; }

private:
    void LayOutPages();
    DeskPage& Shown() { return *pages[shown]; }

    HWND tabs = nullptr;
    std::vector<std::unique_ptr<DeskPage>> pages;
    std::size_t shown = 0;
};

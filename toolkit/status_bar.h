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

class CFrameWnd;

class CStatusBar : public CWnd {
 public:
  CStatusBar();
  ~CStatusBar() override;

  BOOL Create(CWnd* parent, DWORD style = WS_CHILD | WS_VISIBLE | CBRS_BOTTOM, UINT id = AFX_IDW_STATUS_BAR);
  // ID_SEPARATOR is the message pane; other ids name string resources with the pane's text.
  BOOL SetIndicators(const UINT* ids, int count);

  int GetCount() const { return static_cast<int>(ids_.size()); }
  UINT GetItemID(int index) const;
  int CommandToIndex(UINT id) const;
  BOOL SetPaneText(int index, const char* text);
  std::string GetPaneText(int index) const;

  // "NUM", "CAPS" and "SCRL" show their text only while their lock key is on.
  void UpdateKeyIndicators();
  // Message pane over the free width, each indicator as wide as its text.
  void LayoutPanes();

  // Heap-allocated bars delete themselves after their window is gone; clear for other storage.
  BOOL m_bAutoDelete;

 protected:
  LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  void PostNcDestroy() override;

 private:
  static LRESULT CALLBACK StatusBarTrampoline(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
  int TextWidth(const std::string& text) const;
  void Detach();

  std::vector<UINT> ids_;
  std::vector<std::string> texts_;  // the panes' texts from the string table
  WNDPROC controlProc_;
  CFrameWnd* frame_;
};

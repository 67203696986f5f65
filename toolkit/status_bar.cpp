#include "toolkit/status_bar.h"

#include <commctrl.h>

#include <cstring>

#include "toolkit/frame.h"

namespace {

// Room around an indicator's text inside its pane.
const int kPanePadding = 8;

std::string LoadResourceString(UINT id) {
  char text[256] = {};
  int length = LoadStringA(GetModuleHandleA(nullptr), id, text, sizeof text);
  return length > 0 ? std::string(text, length) : std::string();
}

int LockKeyFor(UINT id) {
  switch (id) {
    case ID_INDICATOR_CAPS: return VK_CAPITAL;
    case ID_INDICATOR_NUM: return VK_NUMLOCK;
    case ID_INDICATOR_SCRL: return VK_SCROLL;
    default: return 0;
  }
}

}  // namespace

CStatusBar::CStatusBar() : m_bAutoDelete(TRUE), controlProc_(nullptr), frame_(nullptr) {}

CStatusBar::~CStatusBar() { Detach(); }

void CStatusBar::Detach() {
  if (frame_ && frame_->statusBar_ == this) frame_->statusBar_ = nullptr;
  frame_ = nullptr;
  if (m_hWnd && IsWindow(m_hWnd) && controlProc_) {
    SetWindowLongPtrA(m_hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(controlProc_));
    SetWindowLongPtrA(m_hWnd, GWLP_USERDATA, 0);
  }
}

BOOL CStatusBar::Create(CWnd* parent, DWORD style, UINT id) {
  if (!parent || m_hWnd) return FALSE;
  HWND hwnd = CreateWindowExA(0, STATUSCLASSNAMEA, "", style & ~static_cast<DWORD>(CBRS_ALIGN_ANY), 0, 0, 0, 0,
                              parent->m_hWnd, reinterpret_cast<HMENU>(static_cast<UINT_PTR>(id)),
                              GetModuleHandleA(nullptr), nullptr);
  if (!hwnd) return FALSE;
  m_hWnd = hwnd;
  SetWindowLongPtrA(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
  controlProc_ = reinterpret_cast<WNDPROC>(
      SetWindowLongPtrA(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(StatusBarTrampoline)));
  frame_ = dynamic_cast<CFrameWnd*>(parent);
  if (frame_) frame_->statusBar_ = this;
  return TRUE;
}

LRESULT CALLBACK CStatusBar::StatusBarTrampoline(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* bar = reinterpret_cast<CStatusBar*>(GetWindowLongPtrA(hwnd, GWLP_USERDATA));
  if (!bar) return ::DefWindowProcA(hwnd, message, wParam, lParam);
  return Route(bar, hwnd, message, wParam, lParam);
}

LRESULT CStatusBar::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  return CallWindowProcA(controlProc_, m_hWnd, message, wParam, lParam);
}

void CStatusBar::PostNcDestroy() {
  if (frame_ && frame_->statusBar_ == this) frame_->statusBar_ = nullptr;
  frame_ = nullptr;
  if (m_bAutoDelete) delete this;
}

BOOL CStatusBar::SetIndicators(const UINT* ids, int count) {
  if (!m_hWnd || count < 0 || (count > 0 && !ids)) return FALSE;
  ids_.assign(ids, ids + count);
  texts_.clear();
  for (UINT id : ids_) texts_.push_back(id == ID_SEPARATOR ? std::string() : LoadResourceString(id));
  LayoutPanes();
  for (int index = 0; index < count; ++index) SetPaneText(index, texts_[index].c_str());
  UpdateKeyIndicators();
  return TRUE;
}

UINT CStatusBar::GetItemID(int index) const {
  return index >= 0 && index < GetCount() ? ids_[index] : ID_SEPARATOR;
}

int CStatusBar::CommandToIndex(UINT id) const {
  for (int index = 0; index < GetCount(); ++index)
    if (ids_[index] == id) return index;
  return -1;
}

BOOL CStatusBar::SetPaneText(int index, const char* text) {
  if (!m_hWnd || index < 0 || index >= GetCount()) return FALSE;
  WPARAM part = static_cast<WPARAM>(index);
  if (ids_[index] == ID_SEPARATOR) part |= SBT_NOBORDERS;
  return static_cast<BOOL>(::SendMessageA(m_hWnd, SB_SETTEXTA, part, reinterpret_cast<LPARAM>(text ? text : "")));
}

std::string CStatusBar::GetPaneText(int index) const {
  if (!m_hWnd || index < 0 || index >= GetCount()) return std::string();
  int length = LOWORD(::SendMessageA(m_hWnd, SB_GETTEXTLENGTHA, index, 0));
  std::string text(static_cast<size_t>(length) + 1, '\0');
  ::SendMessageA(m_hWnd, SB_GETTEXTA, index, reinterpret_cast<LPARAM>(&text[0]));
  text.resize(strlen(text.c_str()));
  return text;
}

void CStatusBar::UpdateKeyIndicators() {
  for (int index = 0; index < GetCount(); ++index) {
    int key = LockKeyFor(ids_[index]);
    if (!key) continue;
    bool on = (GetKeyState(key) & 1) != 0;
    std::string wanted = on ? texts_[index] : std::string();
    if (GetPaneText(index) != wanted) SetPaneText(index, wanted.c_str());
  }
}

int CStatusBar::TextWidth(const std::string& text) const {
  HDC dc = GetDC(m_hWnd);
  if (!dc) return 0;
  HFONT font = reinterpret_cast<HFONT>(::SendMessageA(m_hWnd, WM_GETFONT, 0, 0));
  if (!font) font = static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
  HGDIOBJ previous = ::SelectObject(dc, font);
  SIZE size{};
  GetTextExtentPoint32A(dc, text.c_str(), static_cast<int>(text.size()), &size);
  ::SelectObject(dc, previous);
  ReleaseDC(m_hWnd, dc);
  return size.cx;
}

void CStatusBar::LayoutPanes() {
  if (!m_hWnd || ids_.empty()) return;
  RECT client{};
  ::GetClientRect(m_hWnd, &client);
  std::vector<int> widths;
  int indicatorsWidth = 0;
  for (size_t index = 0; index < ids_.size(); ++index) {
    int width = ids_[index] == ID_SEPARATOR && index == 0 ? 0 : TextWidth(texts_[index]) + kPanePadding;
    widths.push_back(width);
    indicatorsWidth += width;
  }
  widths[0] = client.right - indicatorsWidth;
  if (widths[0] < 0) widths[0] = 0;
  std::vector<int> rightEdges;
  int edge = 0;
  for (int width : widths) rightEdges.push_back(edge += width);
  ::SendMessageA(m_hWnd, SB_SETPARTS, rightEdges.size(), reinterpret_cast<LPARAM>(rightEdges.data()));
}

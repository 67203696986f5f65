// The mood graph: an MDI child of the main frame that draws the statistics of the diary.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "graph/mood_statistics.h"
#include "toolkit/toolkit.h"

class CGraphWnd : public CMDIChildWnd {
public:
    CGraphWnd();
    ~CGraphWnd() override;

    // Creates the window as an MDI child of the main frame. Until this returns the
    // object is the caller's: on failure (false) the caller deletes it, even when a
    // window was made and destroyed on the way; on success the window deletes it
    // when it goes.
    bool CreateChild(const char* title, DWORD style);

    void OnSize(UINT type, int cx, int cy);
    void OnPaint();
    void OnDestroy();

    // Draws the whole window into what the current paint may touch.
    void PaintGraph();

    // The bars as a screen reader lists them, oldest first: "Mon, May 01, 1999: Good".
    std::vector<std::string> BarNames() const;

    std::int32_t barCount;
    std::int32_t barMoods[kMaxBars + 1];
    std::int32_t clientWidth;  // as the last WM_SIZE gave it
    std::int32_t clientHeight;

    DECLARE_MESSAGE_MAP()

protected:
    void PostNcDestroy() override;

private:
    bool creating = false;  // inside CreateChild
};

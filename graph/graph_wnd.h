// The mood graph: an MDI child of the main frame that draws the statistics of the diary.
#pragma once

#include <cstdint>

#include "graph/mood_statistics.h"
#include "toolkit/toolkit.h"

class CGraphWnd : public CMDIChildWnd {
public:
    CGraphWnd();
    ~CGraphWnd() override;

    void OnSize(UINT type, int cx, int cy);
    void OnPaint();
    void OnDestroy();

    // Draws the whole window into what the current paint may touch.
    void PaintGraph();

    std::int32_t barCount;
    std::int32_t barMoods[kMaxBars + 1];
    std::int32_t clientWidth;   // as the last WM_SIZE gave it
    std::int32_t clientHeight;

    DECLARE_MESSAGE_MAP()
};

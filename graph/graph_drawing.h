// One paint of the mood graph onto any device context, so that the picture can
// also be drawn into a memory bitmap and checked pixel by pixel.
#pragma once

#include <cstdint>

#include "graph/mood_statistics.h"
#include "toolkit/drawing.h"

// Draws the graph of a width x height client area: zero axis, bars, mood line,
// axis labels and the four text lines. Updates the mood statistics into the
// caller's bar slots first, which leaves the store's cursor on the first entry.
// Every pen and brush it makes is deselected and deleted before it returns.
void DrawGraph(CDC& dc, std::int32_t width, std::int32_t height, std::int32_t& barCount,
               std::int32_t barMoods[kMaxBars + 1]);

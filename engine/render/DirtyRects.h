// DirtyRects.h: where two recorded frames differ, as a few disjoint rectangles to draw again.
#pragma once
#include <SDL.h>

#include <vector>

#include "engine/render/DrawOp.h"

namespace eng {

// The boxes of every op of either frame left unmatched when equal ops are matched in order:
// outside them both frames are made of the same ops in the same order, so they have the same
// pixels.
std::vector<SDL_Rect> changedBoxes(const std::vector<DrawOp>& before, const DrawGeometry& geoBefore,
                                   const std::vector<DrawOp>& after, const DrawGeometry& geoAfter);

struct RedrawPlan {
    bool full = false;             // cheaper (or safer) to draw the whole frame
    std::vector<SDL_Rect> rects;   // disjoint; empty and not full: nothing to draw
};

// Covers the changed boxes with disjoint rectangles on a grid of cell pixels, grown until
// every box of `whole` (ops whose pixels depend on how a clip cuts them) that touches the
// region lies wholly inside it. Full when the region passes fullShare of the frame.
RedrawPlan planRedraw(const std::vector<SDL_Rect>& changed, const std::vector<SDL_Rect>& whole, int frameW,
                      int frameH, int cell = 32, float fullShare = 0.6f);

}  // namespace eng

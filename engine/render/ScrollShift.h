// ScrollShift.h: whether a frame is the last one with the content of one clip rectangle moved
// up or down by whole rows (a scroll), so its pixels can be moved and only what came into view,
// and whatever lies over the content, drawn again.
#pragma once
#include <SDL.h>

#include <vector>

#include "engine/render/DrawOp.h"

namespace eng {

struct ShiftPlan {
    bool ok = false;
    SDL_Rect area{};  // the clip rectangle whose content moved
    int dy = 0;       // rows it moved by (down > 0)
    // The frame pixels whose rows come from the last frame's, dy above (area moved, within it).
    SDL_Rect kept{};
    // What to draw again: the rows that came into view and, for ops over the content that did
    // not move with it, their boxes then (moved with the pixels) and now.
    std::vector<SDL_Rect> redraw;
};

// The ops of `after` against those of `before`: the same, except that the ops clipped to one
// rectangle are those of `before` moved by the same whole rows wherever they touch what stays
// in view, in the same order, under anything else that touches it; what lies under that
// content must be an opaque fill covering it (the same pixels wherever it moved). Masks,
// triangles and ops whose pixels depend on how a clip cuts them are never moved.
ShiftPlan planShift(const std::vector<DrawOp>& before, const DrawGeometry& geoBefore, const std::vector<DrawOp>& after,
                    const DrawGeometry& geoAfter);

}  // namespace eng

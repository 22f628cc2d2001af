// Resample.h: an image resized once, so it can be copied 1:1 onto a frame of another scale.
#pragma once

struct SDL_Surface;

namespace eng {

// An ARGB8888 copy of src (ARGB8888, straight alpha) at w x h. Every output pixel is the
// average of the source area it covers, weighed by coverage and computed on premultiplied
// colour, so transparent pixels lend no colour to their neighbours. Null on bad input.
// Safe on a worker thread.
SDL_Surface* resampleArea(SDL_Surface* src, int w, int h);

// The size an image of n pixels takes at a scale (at least one pixel).
int resampledLength(int n, float scale);

}  // namespace eng

// SoftBlit.h: the software renderer's plain copies, fills, scaled and tinted copies and the
// blend of its triangles on ARGB8888 pixels, done here with vector code instead of SDL's
// pixel-at-a-time blitters. Every function gives exactly
// the pixels SDL 2's software renderer gives for the same call (tests/engine_render checks
// them against SDL): the blended copy is SDL's "(s*a >> 8) + (d*(255-a) >> 8)" per channel
// (the source's alpha lane weighted by 255), an alpha of 0 keeps the frame's pixel and 255
// copies the source's; the blended fill is SDL's premultiplied "c*a/255 + d*(255-a)/255".
// Pitches are in bytes; rectangles are already clipped by the caller.
#pragma once
#include <cstdint>

namespace eng::softblit {

// SDL_BLENDMODE_NONE copy: the source's pixels as they are.
void copyOpaque(uint32_t* dst, int dstPitch, const uint32_t* src, int srcPitch, int w, int h);
// SDL_BLENDMODE_BLEND copy without colour or alpha modulation.
void copyBlend(uint32_t* dst, int dstPitch, const uint32_t* src, int srcPitch, int w, int h);
// SDL_BLENDMODE_NONE fill: the colour stored as it is, alpha included.
void fillOpaque(uint32_t* dst, int dstPitch, int w, int h, uint32_t argb);
// SDL_BLENDMODE_BLEND fill with a straight-alpha colour.
void fillBlend(uint32_t* dst, int dstPitch, int w, int h, uint8_t r, uint8_t g, uint8_t b, uint8_t a);

// SDL's generic blended blit, the one its software triangles end in: the source modulated by
// the colour (c*m/255), premultiplied (c*a/255), then c + d*(255-a)/255 on every channel.
// Transparent source pixels keep the frame's.
void copyModulatedBlend(uint32_t* dst, int dstPitch, const uint32_t* src, int srcPitch, int w, int h, uint8_t r,
                        uint8_t g, uint8_t b, uint8_t a);

// SDL's nearest scaled copy without blending (its stretch and scaled modulating blitters):
// destination pixel x reads source pixel (inc/2 + x*inc) >> 16, inc = (srcW << 16) / dstW, the
// same down the rows; every channel, alpha too, becomes c*m/255. 1:1 when the sizes agree.
void scaleModulated(uint32_t* dst, int dstPitch, int dstW, int dstH, const uint32_t* src, int srcPitch, int srcW,
                    int srcH, uint8_t r, uint8_t g, uint8_t b, uint8_t a);

// The same scaled, tinted copy made as a fullW x fullH picture and then copied onto the frame
// (blended or not), for the part (x0, y0, w, h) of that picture only, without making the
// rest: dst is where the part's first pixel lands. Any cut gives the pixels of the whole.
void scaleModulatedOnto(uint32_t* dst, int dstPitch, int fullW, int fullH, int x0, int y0, int w, int h, const uint32_t* src,
                        int srcPitch, int srcW, int srcH, uint8_t r, uint8_t g, uint8_t b, uint8_t a, bool blend);

// Pixel at a time, as the reference the vector versions are tested against.
void copyBlendScalar(uint32_t* dst, int dstPitch, const uint32_t* src, int srcPitch, int w, int h);
void fillBlendScalar(uint32_t* dst, int dstPitch, int w, int h, uint8_t r, uint8_t g, uint8_t b, uint8_t a);
// Whether the AVX2 versions run on this processor (else SSE2).
bool usesAvx2();
// Keeps to the SSE2 versions even where AVX2 runs (tests and benchmarks compare both).
void limitToSse2(bool on);

}  // namespace eng::softblit

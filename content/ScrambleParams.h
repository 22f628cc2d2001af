// ScrambleParams.h: the rolling exclusive-or parameters of the packaged level files, shared by
// the game's loader and the content tools (change them only together with a content rebuild).
#pragma once

namespace scramble_params {

// Key k starts at kStart, grows by kStep after each byte and wraps back to kStart once it would
// pass kBound; each byte is combined with k + kOffset, which stays below 256 for every k.
inline constexpr int kStart = 11;
inline constexpr int kStep = 7;
inline constexpr int kBound = 191;
inline constexpr int kOffset = 53;

static_assert(kStart > 0 && kStep > 0 && kBound >= kStart && kOffset > 0);
static_assert(kBound + kOffset < 256, "every key byte must fit in one byte");

}  // namespace scramble_params

// CoinFlight.h: coins flying from a point to the coin bar, each raising the displayed balance as
// it lands; the reward scenes and dialogs animate with it what their rules already paid.
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "engine/core/Node.h"

class MpbLabel;

struct CoinFlightTarget {
    eng::Node* coinIcon = nullptr;  // the coin bar's "anim-coin"
    MpbLabel* coinLabel = nullptr;  // the coin bar's "coin-text"
};

namespace eng {
class Animate;
}

// The frames named by a printf format for from..to, delay seconds each (missing ones skipped).
eng::Animate* frameAnimation(const char* format, int from, int to, float delay);
// The close button's turn when a reward scene leaves: x-button-2 .. 8, then x-button-0.
eng::Animate* closeButtonAnimation();

// The coin bar of the scene base under node (null fields when there is none).
CoinFlightTarget coinBarOf(eng::Node* node);

// Flies one sprite (frame) per value from the world point `from` to the coin icon, `gap` seconds
// apart, along a curve, in (distance / 35) frames of 1/30 s. Each landing adds its value to the
// displayed coins, rewrites the label and plays the count sound; after the last, `done` runs
// (also at once when there are no values). The sprites live in host. Returns the seconds until
// the last landing.
float flyCoins(eng::Node* host, const CoinFlightTarget& target, eng::Vec2 from, const std::vector<int>& values,
               const std::string& frame, float gap, std::function<void()> done);

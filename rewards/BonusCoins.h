// BonusCoins.h: the bonus-coins announcement: added over its scene, gone when its animation ends.
#pragma once
#include "engine/core/Node.h"

class BonusCoins : public eng::Node {
public:
    static constexpr float kDuration = 1.5f;
    static eng::Ptr<BonusCoins> create(eng::Node* parent);
    const char* getClassName() const override { return "BonusCoins"; }
    // Adds itself to the parent at z-order 1006 and removes itself after kDuration.
    void show();

protected:
    BonusCoins() = default;
    eng::Node* parent_ = nullptr;
};

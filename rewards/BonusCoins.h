// BonusCoins.h: the bonus-coin burst: grants a few coins (the remote "bonus_coin_range") and flies
// them into the coin bar; added over its scene and gone when its animation ends.
#pragma once
#include "engine/core/Node.h"

class BonusCoins : public eng::Node {
public:
    static eng::Ptr<BonusCoins> create(eng::Node* parent);
    const char* getClassName() const override { return "BonusCoins"; }
    // Pays the amount, then adds itself to the parent at z-order 1006 and animates; removes
    // itself after the last coin lands. Once only.
    void show();
    int getAmount() const { return amount_; }

protected:
    BonusCoins() = default;
    eng::Node* parent_ = nullptr;
    int amount_ = 0;
};

// HouseAdCard.h: the desktop's stand-in for an ad network: a modal card of our own, labelled as
// a house promotion, with a countdown and a close button, drawn above every scene.
#pragma once
#include <functional>
#include <string>

#include "engine/core/Node.h"

namespace eng {
class Label;
class LayerColor;
}  // namespace eng

class HouseAdCard : public eng::Node {
public:
    // kind "rewarded": `done` runs only when the countdown completes (the reward is earned);
    // closing early forfeits it. Any other kind is a plain card: `done` runs however it ends.
    static eng::Ptr<HouseAdCard> create(const std::string& kind, double seconds, std::function<void()> done);
    // Puts the card on the director's notification node (made when there is none) and returns it.
    static HouseAdCard* present(const std::string& kind, double seconds, std::function<void()> done);
    // The card on screen, null when none.
    static HouseAdCard* current();
    const char* getClassName() const override { return "HouseAdCard"; }

    void update(float dt) override;
    // The close button (or the back key): ends the card now.
    void closeEarly();
    double getRemaining() const { return remaining_; }
    bool isRewarded() const { return rewarded_; }
    eng::Node* getCloseButton() const { return close_; }

protected:
    HouseAdCard() = default;
    bool initCard(const std::string& kind, double seconds, std::function<void()> done);
    void finish(bool completed);

    bool rewarded_ = false;
    bool finished_ = false;
    double remaining_ = 0;
    std::function<void()> done_;
    eng::Label* countdown_ = nullptr;
    eng::Node* close_ = nullptr;
};

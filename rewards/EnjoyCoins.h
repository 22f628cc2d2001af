// EnjoyCoins.h: the "Here are your coins!" dialog: shows coins granted elsewhere (a video's
// reward) and flies them into the coin bar when claimed; reports how it closed.
#pragma once
#include <functional>

#include "app/ModalDialog.h"

namespace eng {
class EventListenerTouchOneByOne;
}

class EnjoyCoins : public ModalDialog {
public:
    // 0: closed (claimed or not): the scene refreshes its coin label.
    enum EventType { CLOSED = 0, CLAIMED = 1 };
    static eng::Ptr<EnjoyCoins> create();
    static eng::Ptr<EnjoyCoins> createDialog() { return create(); }
    const char* getClassName() const override { return "EnjoyCoins"; }

    void registerCallback(std::function<void(EventType)> cb) { callback_ = std::move(cb); }
    void show(bool animated) override;
    void hide() override { hide(CLOSED); }
    // Hides, re-enables the scene's side menu and, 0.2 s + 0.1 s later, reports the value.
    void hide(int eventValue);
    void buttonEvent(int eventValue);
    // The claim: the coins shown fly to the coin bar, then the dialog hides with 0.
    void claim();
    bool isClaiming() const { return claiming_; }
    eng::Node* getClaimButton() const { return claimButton_.get(); }

protected:
    EnjoyCoins() = default;
    bool initContent();

    std::function<void(EventType)> callback_;
    eng::Ptr<eng::Node> claimButton_;
    eng::Ptr<eng::Node> coinBarStrip_;
    bool claiming_ = false;
};

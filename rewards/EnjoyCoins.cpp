// EnjoyCoins.cpp: the form with its title and the close report.
#include "rewards/EnjoyCoins.h"

#include "app/MpbLabel.h"

eng::Ptr<EnjoyCoins> EnjoyCoins::create() {
    eng::Ptr<EnjoyCoins> d(new EnjoyCoins());
    return d->initContent() ? d : nullptr;
}

bool EnjoyCoins::initContent() {
    if (!initDialog(eng::Size(636, 800))) return false;
    setName("EnjoyCoins");
    if (auto title = MpbLabel::create("Enjoy Coins!", 44, MpbLabel::TTF)) {
        title->setColor(eng::Color3B{20, 53, 77});
        title->setPosition(eng::Vec2(panelSize_.width * 0.5f, panelSize_.height - 90));
        panel_->addChild(title, 2);
    }
    return true;
}

void EnjoyCoins::hide(int eventValue) {
    ModalDialog::hide();
    if (callback_) callback_(static_cast<EventType>(eventValue));
}

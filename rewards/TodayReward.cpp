// TodayReward.cpp: the form with its title; the rest of the dialog arrives with its own screen.
#include "rewards/TodayReward.h"

#include "app/MpbLabel.h"

eng::Ptr<TodayReward> TodayReward::create() {
    eng::Ptr<TodayReward> d(new TodayReward());
    return d->initContent() ? d : nullptr;
}

bool TodayReward::initContent() {
    if (!initDialog(eng::Size(636, 870))) return false;
    setName("TodayReward");
    if (auto title = MpbLabel::create("Today's Reward", 44, MpbLabel::TTF)) {
        title->setColor(eng::Color3B{20, 53, 77});
        title->setPosition(eng::Vec2(panelSize_.width * 0.5f, panelSize_.height - 90));
        panel_->addChild(title, 2);
    }
    return true;
}

// AchievementPopup.cpp: the form with the achievement's id as its text.
#include "rewards/AchievementPopup.h"

#include "app/MpbLabel.h"

eng::Ptr<AchievementPopup> AchievementPopup::create() {
    eng::Ptr<AchievementPopup> d(new AchievementPopup());
    return d->initContent() ? d : nullptr;
}

bool AchievementPopup::initContent() {
    if (!initDialog(eng::Size(600, 700))) return false;
    setName("AchievementPopup");
    if (auto title = MpbLabel::create("Achievement Unlocked", 40, MpbLabel::TTF)) {
        title->setColor(eng::Color3B{20, 53, 77});
        title->setPosition(eng::Vec2(panelSize_.width * 0.5f, panelSize_.height - 90));
        panel_->addChild(title, 2);
    }
    name_ = MpbLabel::create(" ", 32, MpbLabel::TTF);
    if (name_) {
        name_->setName("achievement-id");
        name_->setColor(eng::Color3B{37, 143, 217});
        name_->setPosition(eng::Vec2(panelSize_.width * 0.5f, panelSize_.height * 0.5f));
        panel_->addChild(name_, 2);
    }
    return true;
}

void AchievementPopup::show(const std::string& achievementId) {
    id_ = achievementId;
    if (name_) name_->setString(achievementId);
    ModalDialog::show(true);
}

// AchievementPopup.h: the announcement of one unlocked achievement, in the common modal form.
#pragma once
#include <string>

#include "app/ModalDialog.h"

class MpbLabel;

class AchievementPopup : public ModalDialog {
public:
    static eng::Ptr<AchievementPopup> create();
    const char* getClassName() const override { return "AchievementPopup"; }
    // Shows the popup for one achievement id (animated).
    void show(const std::string& achievementId);
    using ModalDialog::show;
    const std::string& getAchievementId() const { return id_; }

protected:
    AchievementPopup() = default;
    bool initContent();
    std::string id_;
    eng::Ptr<MpbLabel> name_;
};

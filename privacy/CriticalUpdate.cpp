// CriticalUpdate.cpp: the form with its title; the rest of the dialog arrives with its own screen.
#include "privacy/CriticalUpdate.h"

#include "app/MpbLabel.h"

eng::Ptr<CriticalUpdate> CriticalUpdate::createDialog() {
    eng::Ptr<CriticalUpdate> d(new CriticalUpdate());
    return d->initContent() ? d : nullptr;
}

bool CriticalUpdate::initContent() {
    if (!initDialog(eng::Size(636, 700))) return false;
    setName("CriticalUpdate");
    if (auto title = MpbLabel::create("Update Available", 44, MpbLabel::TTF)) {
        title->setColor(eng::Color3B{20, 53, 77});
        title->setPosition(eng::Vec2(panelSize_.width * 0.5f, panelSize_.height - 90));
        panel_->addChild(title, 2);
    }
    return true;
}

// Support.cpp: the form with its title; the rest of the dialog arrives with its own screen.
#include "privacy/Support.h"

#include "app/MpbLabel.h"

eng::Ptr<Support> Support::createDialog() {
    eng::Ptr<Support> d(new Support());
    return d->initContent() ? d : nullptr;
}

bool Support::initContent() {
    if (!initDialog(eng::Size(636, 900))) return false;
    setName("Support");
    if (auto title = MpbLabel::create("Feedback", 44, MpbLabel::TTF)) {
        title->setColor(eng::Color3B{20, 53, 77});
        title->setPosition(eng::Vec2(panelSize_.width * 0.5f, panelSize_.height - 90));
        panel_->addChild(title, 2);
    }
    return true;
}

// Rate.cpp: the form with its title; the rest of the dialog arrives with its own screen.
#include "rewards/Rate.h"

#include "app/MpbLabel.h"

eng::Ptr<Rate> Rate::create() {
    eng::Ptr<Rate> d(new Rate());
    return d->initContent() ? d : nullptr;
}

bool Rate::initContent() {
    if (!initDialog(eng::Size(636, 700))) return false;
    setName("Rate");
    if (auto title = MpbLabel::create("Rate The App", 44, MpbLabel::TTF)) {
        title->setColor(eng::Color3B{20, 53, 77});
        title->setPosition(eng::Vec2(panelSize_.width * 0.5f, panelSize_.height - 90));
        panel_->addChild(title, 2);
    }
    return true;
}

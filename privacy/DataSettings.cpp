// DataSettings.cpp: the form with its title; the rest of the dialog arrives with its own screen.
#include "privacy/DataSettings.h"

#include "app/MpbLabel.h"

eng::Ptr<DataSettings> DataSettings::create() {
    eng::Ptr<DataSettings> d(new DataSettings());
    return d->initContent() ? d : nullptr;
}

bool DataSettings::initContent() {
    if (!initDialog(eng::Size(636, 680))) return false;
    setName("DataSettings");
    if (auto title = MpbLabel::create("Data Settings", 44, MpbLabel::TTF)) {
        title->setColor(eng::Color3B{20, 53, 77});
        title->setPosition(eng::Vec2(panelSize_.width * 0.5f, panelSize_.height - 90));
        panel_->addChild(title, 2);
    }
    return true;
}

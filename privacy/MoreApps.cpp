// MoreApps.cpp: a full-screen page with its heading; visible as a node while shown.
#include "privacy/MoreApps.h"

#include "app/MpbGame.h"
#include "app/MpbLabel.h"
#include "engine/core/Director.h"
#include "engine/nodes/LayerColor.h"

eng::Ptr<MoreApps> MoreApps::create() {
    eng::Ptr<MoreApps> p(new MoreApps());
    return p->initPage() ? p : nullptr;
}

bool MoreApps::initPage() {
    if (!Layer::init()) return false;
    setName("MoreApps");
    game_ = MpbGame::getInstance();
    visibleSize_ = eng::Director::getInstance()->getVisibleSize();
    if (auto bg = eng::LayerColor::create(eng::Color4B{255, 255, 255, 255})) addChild(bg);
    if (auto title = MpbLabel::create("More Apps", 44, MpbLabel::TTF)) {
        title->setColor(eng::Color3B{20, 53, 77});
        title->setPosition(eng::Vec2(visibleSize_.width * 0.5f, visibleSize_.height - 80));
        addChild(title);
    }
    setVisible(false);
    return true;
}

void MoreApps::show(bool) { setVisible(true); }

void MoreApps::hide() { setVisible(false); }

// DownloadCategory.cpp: the download dialog's form, its animations and the reports it shows.
#include "menus/DownloadCategory.h"

#include "app/ModalDialog.h"
#include "app/MpbGame.h"
#include "content/RemoteCategoryHelper.h"
#include "engine/core/Actions.h"
#include "engine/core/Director.h"
#include "engine/core/EventDispatcher.h"
#include "engine/core/EventListenerTouchOneByOne.h"
#include "engine/services/MessageBox.h"
#include "menus/MenuArt.h"
#include "sync/SyncHelper.h"

namespace {
const eng::Color3B kText{43, 43, 43};
// Action tag of the endless spinner rotation, so that show and downloadProgressCallback can stop
// just that action.
constexpr int kSpin = 7;
}  // namespace

eng::Ptr<DownloadCategory> DownloadCategory::createDialog() {
    eng::Ptr<DownloadCategory> d(new DownloadCategory());
    return d->initDialog() ? d : nullptr;
}

bool DownloadCategory::initDialog() {
    if (!eng::Layer::init()) return false;
    setName("download-category");
    const eng::Size vs = eng::Director::getInstance()->getVisibleSize();
    const float W = kWidth, H = kHeight;
    // Starts fully transparent because show fades it in and hide fades it back to 0.
    dim_ = eng::LayerColor::create(eng::Color4B{0, 0, 0, 0});
    dim_->setName("dialog-dim");
    addChild(dim_, 0);
    panel_ = eng::Scale9Sprite::create("dialog.png");
    if (!panel_) return false;
    panel_->setName("download-panel");
    panel_->setContentSize(eng::Size(W, H));
    panel_->setPosition(eng::Vec2(vs.width / 2, vs.height / 2));
    addChild(panel_, 1);
    title_ = menu_art::label("Download in progress.", 43, kText);
    if (title_) {
        title_->setName("title");
        title_->setAlignment(eng::TextHAlignment::CENTER);
        title_->setPosition(eng::Vec2(W * 0.5f, H * 0.74f));
        panel_->addChild(title_);
    }
    wait_ = menu_art::label("Please wait a few seconds", 34, kText);
    if (wait_) {
        wait_->setName("wait");
        wait_->setAlignment(eng::TextHAlignment::CENTER);
        wait_->setPosition(eng::Vec2(W * 0.5f, H * 0.67f));
        panel_->addChild(wait_);
    }
    tick_ = menu_art::sprite("download-complete-tick.png");
    tick_->setName("tick");
    tick_->setPosition(eng::Vec2(W * 0.5f, H * 0.46f));
    panel_->addChild(tick_);
    spinner_ = menu_art::sprite("download-progress-round.png");
    spinner_->setName("progress");
    spinner_->setColor(eng::Color3B{171, 58, 243});
    spinner_->setPosition(eng::Vec2(W * 0.5f, H * 0.41f));
    panel_->addChild(spinner_);
    eng::Ptr<eng::Scale9Sprite> b = eng::Scale9Sprite::create("button1.png");
    if (b) {
        b->setContentSize(eng::Size(255, 76));
        button_ = b;
    } else {
        // Without the button image a plain node of the same size stands in, so the "Done" text and
        // the touch area keep their place. The middle anchor makes the position set below its
        // centre.
        button_ = eng::Node::create();
        button_->setContentSize(eng::Size(255, 76));
        button_->setAnchorPoint(eng::Vec2(0.5f, 0.5f));
    }
    button_->setName("done");
    button_->setColor(eng::Color3B{118, 189, 34});
    button_->setPosition(eng::Vec2(W * 0.5f, H * 0.2f));
    panel_->addChild(button_);
    if (auto t = menu_art::label("Done", 34, eng::Color3B::white())) {
        t->setName("done-text");
        t->setPosition(eng::Vec2(button_->getContentSize().width / 2, button_->getContentSize().height / 2));
        button_->addChild(t);
    }
    auto listener = eng::EventListenerTouchOneByOne::create();
    listener->setSwallowTouches(true);
    listener->onTouchBegan = [this](eng::Touch* t, eng::Event* e) { return touchBegan(t, e); };
    listener->onTouchEnded = [this](eng::Touch* t, eng::Event* e) { touchEnded(t, e); };
    auto* d = eng::Director::getInstance()->getEventDispatcher();
    d->addEventListenerWithSceneGraphPriority(listener, dim_.get());
    // The button gets its own copy of the listener with the same callbacks; these tell the dim and
    // the button apart by the event's current target.
    d->addEventListenerWithSceneGraphPriority(listener->clone(), button_.get());
    setVisible(false);
    return true;
}

void DownloadCategory::onEnter() {
    eng::Layer::onEnter();
    // The callback captures this, so it may stay registered only while the dialog is on stage;
    // onExit removes it under the same key.
    RemoteCategoryHelper::getInstance()->setProgressListener(
        this, [this](const std::string& id, int value) { downloadProgressCallback(id, value); });
}

void DownloadCategory::onExit() {
    // A lobby rebuilt during a download must not report into a dialog that is gone.
    RemoteCategoryHelper::getInstance()->removeProgressListener(this);
    eng::Layer::onExit();
}

// Claims a touch only while the dialog is open. shown_ is already false during the closing
// animation, when the layer itself is still visible, so a late tap is refused there.
bool DownloadCategory::touchBegan(eng::Touch* t, eng::Event* e) {
    eng::Node* target = e->getCurrentTarget();
    return shown_ && target && target->isVisible() && touchInsideNode(target, t->getLocation());
}

// Only a release on the visible button closes the dialog. A touch on the dim is claimed without
// effect, and sliding off the button before letting go cancels the tap. shown_ is tested again
// because a failure report can close the dialog while the finger is down.
void DownloadCategory::touchEnded(eng::Touch* t, eng::Event* e) {
    eng::Node* target = e->getCurrentTarget();
    if (target == button_.get() && button_->isVisible() && shown_ && touchInsideNode(target, t->getLocation()))
        hide(DONE);
}

void DownloadCategory::show(const std::string& id) {
    categoryId_ = id;
    complete_ = false;
    button_->setVisible(false);
    tick_->setVisible(false);
    spinner_->setVisible(true);
    // A failed download closes the dialog with the rotation still running; without this stop the
    // next show would add a second one and turn the spinner twice as fast.
    spinner_->stopActionByTag(kSpin);
    eng::Action* spin = eng::RepeatForever::create(eng::RotateBy::create(1.3f, 360));
    spin->setTag(kSpin);
    spinner_->runAction(spin);
    if (wait_) wait_->setVisible(true);
    if (title_) {
        title_->setString("Download in progress.");
        title_->setPositionY(kHeight * 0.74f);
    }
    setVisible(true);
    panel_->stopAllActions();
    // hide leaves the panel at scale 0, so it is put back to full size first. The bounce then
    // takes 0.06 + 0.08 + 0.08 = 0.22 s, as long as the dim's fade.
    panel_->setScale(1.0f);
    panel_->runAction(eng::Sequence::create({eng::ScaleTo::create(0.06f, 1.05f), eng::ScaleTo::create(0.08f, 0.95f),
                                             eng::ScaleTo::create(0.08f, 1.0f)}));
    dim_->stopAllActions();
    dim_->runAction(eng::FadeTo::create(0.22f, ModalDialog::kDimOpacity));
    MpbGame::getInstance()->playSound(ModalDialog::kOpenSound);
    shown_ = true;
}

void DownloadCategory::hide(EventType event) {
    // A second call while closing does nothing, so each opening delivers one event. Clearing
    // shown_ at once also shuts out touches and further progress reports.
    if (!shown_) return;
    shown_ = false;
    dim_->stopAllActions();
    dim_->runAction(eng::FadeTo::create(0.1f, 0));
    panel_->stopAllActions();
    panel_->runAction(eng::ScaleTo::create(0.1f, 0));
    MpbGame::getInstance()->playSound(ModalDialog::kCloseSound);
    // The 0.2 s wait lets the 0.1 s shrink and fade finish before buttonEvent makes the layer
    // invisible.
    scheduleOnce([this, event](float) { buttonEvent(event); }, 0.2f, "download dialog event");
}

void DownloadCategory::buttonEvent(EventType event) {
    setVisible(false);
    if (event == FAILED) {
        eng::MessageBox::show("Download failed",
                              "The category could not be downloaded. Check your internet connection, then tap the "
                              "category again to retry.");
        return;
    }
    if (event != DONE) return;
    SyncHelper::getInstance()->syncGameState(false);
    // The id is copied because show may set another category during the 0.1 s before the callback
    // runs.
    const std::string id = categoryId_;
    scheduleOnce([this, id](float) {
        // The callback is optional, and calling an empty std::function would throw.
        if (completion_) completion_(id);
    }, 0.1f, "download dialog done");
}

void DownloadCategory::downloadProgressCallback(const std::string& id, int value) {
    // Reports of another category than the one shown, or after the dialog was closed, only
    // leave their files behind; a later tap on the tile opens the category.
    if (!shown_ || id != categoryId_) return;
    if (value == -1) {
        hide(FAILED);
        return;
    }
    // -1 means failure and kInstalled means finished; other values are progress in between and
    // change nothing on the form.
    if (value != RemoteCategoryHelper::kInstalled) return;
    complete_ = true;
    // Saved data is requested before the button appears, so "Done" cannot be tapped ahead of this
    // call.
    SyncHelper::getInstance()->restoreSavedCategorydata(id);
    button_->setVisible(true);
    tick_->setVisible(true);
    spinner_->setVisible(false);
    spinner_->stopActionByTag(kSpin);
    if (wait_) wait_->setVisible(false);
    if (title_) {
        title_->setString("Download Complete!");
        // With the wait line hidden the title moves down from 0.74 to 0.69 of the height; show
        // moves it back.
        title_->setPositionY(kHeight * 0.69f);
    }
}

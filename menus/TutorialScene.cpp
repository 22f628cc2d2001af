// TutorialScene.cpp: building the book, turning its pages and leaving it.
#include "menus/TutorialScene.h"

#include "app/MpbGame.h"
#include "app/MpbLabel.h"
#include "app/SceneHooks.h"
#include "engine/core/Actions.h"
#include "engine/core/Director.h"
#include "engine/nodes/Scale9Sprite.h"
#include "engine/ui/Widget.h"
#include "menus/LobbyScene.h"
#include "menus/TutorialRules.h"
#include "platform/PlatformCalls.h"
#include "rewards/Achievements.h"

namespace {
// Shows the help book as a horizontal page view with arrows, dots and a close button, and returns
// to the lobby. A page turns by swipe, which arrives in pageViewEvent, or by arrow, which moves
// the page view itself; both paths keep currentPage_, the dots and the left arrow in step. The
// close button, the back key and the right arrow on the last page all end in showLobbyScene, where
// leaving_ lets just the first of them through.
constexpr const char* kClick = "sounds/Guess_ButtonClick.mp3";
constexpr uint8_t kDotOn = 255, kDotOff = 77;

// Falls back to an empty sprite when the frame is missing, so callers can use the result without a
// null check.
eng::Ptr<eng::Sprite> frameOrEmpty(const std::string& name) {
    auto s = eng::Sprite::createWithSpriteFrameName(name);
    return s ? s : eng::Sprite::create();
}
}  // namespace

eng::Ptr<eng::Scene> TutorialScene::createScene() { return makeTaggedScene(create(), kSceneTag); }

eng::Ptr<TutorialScene> TutorialScene::create() {
    eng::Ptr<TutorialScene> t(new TutorialScene());
    return t->init() ? t : nullptr;
}

bool TutorialScene::init() {
    if (!initWithColor(eng::Color4B{14, 40, 59, 255})) return false;
    const tutorial_rules::Layout l =
        tutorial_rules::layout(game->getScreenType(), visibleWidth, visibleHeight, topBarHeight);

    closeButton = frameOrEmpty("x-button-0.png");
    closeButton->setName("tutorial-close");
    closeButton->setAnchorPoint(eng::Vec2(0, 0.5f));
    // The anchor is at the left edge and mid-height, so x = 5 is the gap to the screen edge and y
    // is the button's centre line within the top bar.
    closeButton->setPosition(eng::Vec2(5, visibleHeight - topBarHeight * coinBarCenterFactor));
    addChild(closeButton, kZBarBackground);

    prevArrow_ = frameOrEmpty("arrow-right.png");
    prevArrow_->setName("tutorial-prev");
    // Both arrows share one picture that points right, so the left one is mirrored.
    prevArrow_->setFlippedX(true);
    prevArrow_->setPosition(eng::Vec2(35, l.arrowY));
    // The book opens on its first page, where there is nothing to go back to.
    prevArrow_->setVisible(false);
    addChild(prevArrow_, 1000);
    nextArrow_ = frameOrEmpty("arrow-right.png");
    nextArrow_->setName("tutorial-next");
    nextArrow_->setPosition(eng::Vec2(visibleWidth - 35, l.arrowY));
    addChild(nextArrow_, 1000);

    for (int k = 0; k < tutorial_rules::kPages; ++k) {
        auto dot = frameOrEmpty("tutorial-dot.png");
        dot->setName("tutorial-dot-" + std::to_string(k));
        dot->setPosition(eng::Vec2(l.dotX0 + 40 * k, l.dotY));
        dot->setOpacity(k == 0 ? kDotOn : kDotOff);
        addChild(dot, 1000);
        dots_.push_back(dot);
    }
    createHelpScreens();
    return true;
}

// Builds one widget per page and fills it with the caption box and the picture. Either part is
// left out if its art can't be created, but the page is still added, so page indexes keep matching
// the dots and captions.
void TutorialScene::createHelpScreens() {
    const int s = game->getScreenType();
    const tutorial_rules::Layout l = tutorial_rules::layout(s, visibleWidth, visibleHeight, topBarHeight);
    pageView_ = eng::PageView::create();
    pageView_->setName("tutorial-pages");
    pageView_->setDirection(eng::ScrollView::Direction::HORIZONTAL);
    pageView_->setContentSize(eng::Size(640, visibleHeight - topBarHeight));
    pageView_->setPosition(eng::Vec2(0, 0));
    for (int i = 0; i < tutorial_rules::kPages; ++i) {
        auto page = eng::Widget::create();
        page->setName("tutorial-page-" + std::to_string(i + 1));
        page->setContentSize(eng::Size(640, visibleHeight - topBarHeight));
        if (auto box = eng::Scale9Sprite::create("tutorial-text-box.png")) {
            box->setName("tutorial-text-box");
            box->setPreferredSize(eng::Size(531, l.boxHeight));
            box->setPosition(eng::Vec2(visibleWidth / 2, l.boxY));
            const tutorial_rules::Page& p = tutorial_rules::page(i);
            if (auto caption = MpbLabel::create(p.caption, p.fontSize, MpbLabel::TTF)) {
                caption->setName("tutorial-caption");
                caption->setColor(eng::Color3B::black());
                caption->setMpbLineSpacing(l.lineSpacing);
                // Local to the box, which is 531 wide: this is its centre.
                caption->setPosition(eng::Vec2(531 / 2.f, l.boxHeight / 2));
                box->addChild(caption);
            }
            page->addChild(box, 1);
        }
        // The pictures are plain files, not sheet frames.
        if (auto picture = eng::Sprite::create(tutorial_rules::pictureFile(i))) {
            picture->setName("tutorial-picture");
            // Anchored at the bottom edge, so pictureScale makes the picture grow upward from
            // pictureY and not toward the dots below.
            picture->setAnchorPoint(eng::Vec2(0.5f, 0));
            picture->setPosition(eng::Vec2(visibleWidth / 2, tutorial_rules::pictureY(l, i)));
            picture->setScale(l.pictureScale);
            page->addChild(picture, 0);
        }
        pageView_->addPage(page.get());
    }
    // Attached after all pages are added, so the handler works with a complete book.
    pageView_->addEventListener([this](eng::Ref* sender, eng::PageView::EventType t) { pageViewEvent(sender, t); });
    addChild(pageView_, 1);
}

void TutorialScene::onEnter() {
    TvrLayer::onEnter();
    addTouch(closeButton);
    addTouch(prevArrow_);
    addTouch(nextArrow_);
    inputEnabled = true;
    achievements->showPendingUnlock();
}

void TutorialScene::onExit() {
    game->setPrevScene(kSceneTag);
    TvrLayer::onExit();
}

// Dims the old dot and lights the new one. An index outside the row is skipped. The order matters
// if both are equal: the dot ends up lit.
void TutorialScene::setDots(int from, int to) {
    if (from >= 0 && from < int(dots_.size())) dots_[from]->setOpacity(kDotOff);
    if (to >= 0 && to < int(dots_.size())) dots_[to]->setOpacity(kDotOn);
}

// Handles turns the arrows didn't start. The arrow handlers set currentPage_ before they scroll,
// so an event reporting that same page stops at the index check and the click isn't played twice.
void TutorialScene::pageViewEvent(eng::Ref*, eng::PageView::EventType type) {
    if (type != eng::PageView::EventType::TURNING || leaving_) return;
    const int index = static_cast<int>(pageView_->getCurrentPageIndex());
    if (index == currentPage_) return;
    game->playSound(kClick);
    setDots(currentPage_, index);
    // Tests the old page, while the next line tests the new one. Going from 0 to 1 shows the left
    // arrow; going from 1 to 0 hides it.
    if (currentPage_ == 0) prevArrow_->setVisible(true);
    if (index == 0) prevArrow_->setVisible(false);
    currentPage_ = index;
}

void TutorialScene::leftArrowClick() {
    if (currentPage_ == 0 || leaving_) return;
    game->playSound(kClick);
    setDots(currentPage_, currentPage_ - 1);
    --currentPage_;
    // Must come after currentPage_ is updated, or the turning event would look like a swipe.
    pageView_->scrollToPage(currentPage_);
    if (currentPage_ == 0) prevArrow_->setVisible(false);
}

void TutorialScene::rightArrowClick() {
    if (leaving_) return;
    // On the last page the right arrow leaves the book instead of turning.
    if (currentPage_ == tutorial_rules::kPages - 1) {
        game->playSound(kClick);
        showLobbyScene(0);
        return;
    }
    // Checked before the increment, since only a step away from page 0 has to bring the left arrow
    // back.
    if (currentPage_ == 0) prevArrow_->setVisible(true);
    game->playSound(kClick);
    setDots(currentPage_, currentPage_ + 1);
    ++currentPage_;
    pageView_->scrollToPage(currentPage_);
}

void TutorialScene::onTouch(eng::Node* node) {
    if (node == prevArrow_.get())
        leftArrowClick();
    else if (node == nextArrow_.get())
        rightArrowClick();
    else if (node == closeButton.get())
        showLobbyWithXAnim();
}

// Plays the close button's frames and then leaves. closing_ blocks a second tap and the back key
// meanwhile, but the arrows check only leaving_, so pages can still turn and the exit report uses
// the page current at the end.
void TutorialScene::showLobbyWithXAnim() {
    if (closing_ || leaving_) return;
    closing_ = true;
    game->playSound(kClick);
    std::vector<eng::FiniteTimeAction*> steps;
    auto frame = [this](const std::string& name) {
        return eng::CallFunc::create([this, name] { closeButton->setSpriteFrame(name); });
    };
    // Seven frames, 2 to 8, and then frame 0 again, each held for 1/30 second: the lobby follows
    // after 8/30, about 0.27 seconds.
    for (int f = 2; f <= 8; ++f) {
        steps.push_back(frame("x-button-" + std::to_string(f) + ".png"));
        steps.push_back(eng::DelayTime::create(1.0f / 30));
    }
    steps.push_back(frame("x-button-0.png"));
    steps.push_back(eng::DelayTime::create(1.0f / 30));
    steps.push_back(eng::CallFunc::create([this] { showLobbyScene(0); }));
    closeButton->runAction(eng::Sequence::create(steps));
}

void TutorialScene::onBackButtonPressed() {
    // A spinning close button is already on its way out.
    if (leaving_ || closing_) return;
    game->playSound(kClick);
    showLobbyScene(0);
}

void TutorialScene::showLobbyScene(float) {
    // Needed because two exits can overlap: the right arrow on the last page may leave while the
    // close animation is running, and its final step then calls this again. Without the check the
    // report and the scene change would happen twice.
    if (leaving_) return;
    leaving_ = true;
    inputEnabled = false;
    // Sent before the scene is replaced, with the 0-based page turned into a 1-based number: index
    // 7 reports 8.
    PCTrackEvent("Tutorial Views", tutorial_rules::exitParams(currentPage_));
    eng::Director::getInstance()->replaceScene(LobbyScene::createScene(""));
}

// LobbyPanel.cpp: the daily quiz panel at the top of the lobby and its countdown to midnight.
#include "app/MpbGame.h"
#include "app/SceneHooks.h"
#include "daily/DailyQuizHelper.h"
#include "engine/nodes/Scale9Sprite.h"
#include "engine/services/MessageBox.h"
#include "engine/ui/Button.h"
#include "menus/LobbyScene.h"
#include "menus/MenuArt.h"

// Builds the panel as a child of the scroll content, so it scrolls with the tiles; loadCategories
// creates scroll_ first and passes layout_.panelY as the centre. The countdown label is found
// again through panel_, the name arrow-box and kTagCountdown, and a one-second schedule refreshes
// it.
void LobbyScene::showDailyQuizFrame(float y) {
    const eng::Color3B navy{20, 53, 77};
    eng::Ptr<eng::Node> panel = eng::Scale9Sprite::create("white-key-09.png");
    // Without the art a plain sprite takes its place, so panel_ is set and the children below have
    // a parent.
    if (!panel) panel = eng::Sprite::create();
    panel->setContentSize(eng::Size(600, 150));
    panel->setName("daily-quiz-panel");
    panel->setColor(navy);
    panel->setPosition(eng::Vec2(visibleWidth / 2, y));
    scroll_->addChild(panel, 1);
    panel_ = panel;
    const eng::Size s(600, 150);
    // Turns fractions of the 600 by 150 panel into points: at(0.83f, 0.66f) is (498, 99).
    auto at = [&](float fx, float fy) { return eng::Vec2(fx * s.width, fy * s.height); };

    auto cal = menu_art::sprite("ico-calender.png");
    cal->setPosition(at(0.12f, 0.5f));
    cal->setScale(0.82f);
    panel->addChild(cal);
    if (auto t = menu_art::label("Daily Quiz", 48, eng::Color3B::white())) {
        t->setAlignment(eng::TextHAlignment::LEFT);
        t->setAnchorPoint(eng::Vec2(0, 0.5f));
        t->setPosition(at(0.23f, 0.57f));
        panel->addChild(t);
    }
    if (auto t = menu_art::label("Play a new crossword delivered\nfresh every day!", 18, eng::Color3B{165, 206, 237})) {
        t->setAlignment(eng::TextHAlignment::LEFT);
        t->setAnchorPoint(eng::Vec2(0, 0.5f));
        t->setPosition(at(0.23f, 0.25f));
        panel->addChild(t);
    }
    auto box = menu_art::sprite("arrow-box.png");
    box->setName("arrow-box");
    box->setPosition(at(0.83f, 0.66f));
    panel->addChild(box);
    const eng::Size b = box->getContentSize();
    if (auto t = menu_art::label("Next quiz is in", 16, navy)) {
        t->setPosition(eng::Vec2(0.5f * b.width, 0.81f * b.height));
        box->addChild(t);
    }
    if (auto t = menu_art::label("", 37, navy)) {
        t->setTag(kTagCountdown);
        t->setName("countdown");
        t->setPosition(eng::Vec2(0.5f * b.width, 0.44f * b.height));
        box->addChild(t);
    }
    // The label is created empty; this first call fills it at once instead of a second later.
    updateCountdown(0);
    schedule([this](float dt) { updateCountdown(dt); }, 1.0f, "update time");

    eng::Ptr<eng::Button> play = eng::Button::create("button4.png", "", "", eng::TextureResType::PLIST);
    if (play) {
        play->setName("btn-play-daily");
        play->setColor(eng::Color3B{126, 190, 34});
        play->setScale(0.82f);
        play->setPosition(at(0.83f, 0.24f));
        play->setTitleFontName("fonts/MuseoSansRounded-900.ttf");
        play->setTitleFontSize(28);
        play->setTitleText("Play Now");
        play->setPressedActionEnabled(false);
        // A drag that starts on the button is also left to the scroll view beneath.
        play->setSwallowTouches(false);
        play->addClickEventListener([this](eng::Ref*) {
            // showLevelEntryAnim turns inputEnabled off, so a tap during the tiles' animation does
            // not open the quiz as well.
            if (!inputEnabled) return;
            game->playSound("sounds/Guess_ButtonClick.mp3");
            if (!dailyQuizHelper_->canShowDailyQuiz()) {
                eng::MessageBox::show("Internet required for Daily Quizzes", "Connect to WIFI or Data Network.");
                return;
            }
            SceneHooks::get().requestDailyQuiz(-1, -1);
        });
        panel->addChild(play);
    }
}

// Looks the label up afresh on each call and gives null when the panel, its box or the label is
// missing; updateCountdown then skips the tick.
eng::Label* LobbyScene::countdownLabel() const {
    if (!panel_) return nullptr;
    auto* box = panel_->getChildByName("arrow-box");
    return box ? box->getChildByTag<eng::Label>(kTagCountdown) : nullptr;
}

// Only hour and minute are used, so the text changes once a minute though it is set each second.
void LobbyScene::updateCountdown(float) {
    const std::tm now = dailyQuizHelper_->getLocalTime();
    if (eng::Label* l = countdownLabel()) l->setString(LobbyRules::countdownText(now.tm_hour, now.tm_min));
}

// MoreApps.cpp: the page of other apps: loading it, its back link and the links it opens.
#include "privacy/MoreApps.h"

#include "app/GameConfig.h"
#include "app/MpbGame.h"
#include "engine/core/Director.h"
#include "engine/core/EventDispatcher.h"
#include "engine/core/EventListenerTouchOneByOne.h"
#include "engine/services/OpenUrl.h"
#include "platform/PlatformCalls.h"
#include "privacy/PrivacyRules.h"

namespace {
// Shows a web page inside the game and turns the links it sends back into actions. initPage builds
// the view hidden and starts the load at once, so show only has to reveal it. A link of the
// configured scheme arrives in handleSchemeLink, where moreAppsAction decides whether it hides the
// page, opens a target or does nothing. hide changes only the visibility, so a later show brings
// back the same view.
constexpr const char* kOpenSound = "sounds/CrossWord_Popup_Open.mp3";
constexpr const char* kCloseSound = "sounds/CrossWord_Popup_Close.mp3";
}  // namespace

eng::Ptr<MoreApps> MoreApps::create() {
    eng::Ptr<MoreApps> p(new MoreApps());
    return p->initPage() ? p : nullptr;
}

// withQuery picks the separator, so the configured address may already carry a query:
// "page?lang=en" with store identifier "42" becomes "page?lang=en&app=42".
std::string MoreApps::pageUrl() {
    const GameConfig& cfg = GameConfig::getInstance();
    return privacy_rules::withQuery(cfg.moreAppsUrl, "app", privacy_rules::storeId(cfg, PCGetOS()));
}

bool MoreApps::initPage() {
    if (!WebView::init()) return false;
    setName("MoreApps");
    game_ = MpbGame::getInstance();
    eng::Director* d = eng::Director::getInstance();
    visibleSize_ = d->getVisibleSize();
    const eng::Vec2 origin = d->getVisibleOrigin();
    setAnchorPoint(eng::Vec2(0.5f, 0.5f));
    setPosition(eng::Vec2(origin.x + visibleSize_.width / 2, origin.y + visibleSize_.height / 2));
    setContentSize(visibleSize_);
    setScalesPageToFit(true);

    // The page's text is drawn over white, and the scene below takes no touch while it shows.
    background_ = eng::LayerColor::create(eng::Color4B{255, 255, 255, 255}, visibleSize_.width, visibleSize_.height);
    background_->setName("more-apps-background");
    addChild(background_, -1);
    auto swallow = eng::EventListenerTouchOneByOne::create();
    swallow->setSwallowTouches(true);
    // The listener stays registered while the page is hidden, so it must return false then;
    // otherwise the invisible page would claim the touches meant for the scene below.
    swallow->onTouchBegan = [this](eng::Touch*, eng::Event*) { return Node::isVisible(); };
    d->getEventDispatcher()->addEventListenerWithSceneGraphPriority(swallow, background_.get());

    // Kept as a local copy because the failure callback runs later and captures it by value.
    const std::string scheme = GameConfig::getInstance().moreAppsScheme;
    setJavascriptInterfaceScheme(scheme);
    setOnJSCallback([this](eng::WebView*, const std::string& url) { handleSchemeLink(url); });
    setOnDidFailLoading([scheme](eng::WebView* view, const std::string& url) {
        // Without the page the player still needs a way back.
        view->loadHTMLString("<p>The list of our other games could not be loaded.</p><p><a href=\"" + scheme +
                                 ":back\">Back to the game</a></p>",
                             url);
    });
    // Hidden before the load starts, and both callbacks are already set, so a load that fails
    // early still finds its handler.
    setVisible(false);
    loadURL(pageUrl());
    return true;
}

void MoreApps::handleSchemeLink(const std::string& url) {
    const GameConfig& cfg = GameConfig::getInstance();
    const privacy_rules::SchemeAction a = privacy_rules::moreAppsAction(url, cfg.moreAppsScheme, cfg.phoneStoreLinks);
    switch (a.kind) {
        case privacy_rules::SchemeAction::Back: hide(); break;
        case privacy_rules::SchemeAction::Open:
            // Reported only for a link that really opened.
            if (eng::OpenUrl::open(a.target)) PCTrackFirebaseEvent("more_apps_install_clicked", "");
            break;
        // Ignore and Refuse both end here: the page stays open and the player sees no message.
        default: break;
    }
}

// The argument is not used; the page appears at once either way.
void MoreApps::show(bool) {
    setVisible(true);
    game_->playSound(kOpenSound);
}

void MoreApps::hide() {
    setVisible(false);
    game_->playSound(kCloseSound);
}

// PrivacyScene.cpp: building the two pages, loading their text (the server's page, else the
// packaged copy), the four buttons and the back key.
#include "privacy/PrivacyScene.h"

#include "app/GameConfig.h"
#include "app/MpbGame.h"
#include "app/TvrLayer.h"
#include "engine/core/Actions.h"
#include "engine/core/Director.h"
#include "engine/core/EventDispatcher.h"
#include "engine/core/EventKeyboard.h"
#include "engine/core/EventListenerKeyboard.h"
#include "engine/core/EventListenerTouchOneByOne.h"
#include "engine/core/Touch.h"
#include "engine/nodes/Label.h"
#include "engine/nodes/Sprite.h"
#include "engine/services/FileUtils.h"
#include "engine/services/MessageBox.h"
#include "engine/services/OpenUrl.h"
#include "engine/services/SettingsStore.h"
#include "app/ModalDialog.h"
#include "menus/LobbyScene.h"
#include "platform/PlatformBridge.h"
#include "privacy/DataCollectionManager.h"
#include "privacy/PrivacyRules.h"

namespace {
// Puts a terms page and an advertising-consent page in front of the lobby, both built inside one
// scene. initPrivacy picks the first page, and accepting the terms swaps in the consent page. The
// touch listeners made by addButton lead to handleClick, which tells the buttons apart by node
// name. A consent answer is stored, passed to the platform and followed by the lobby. answered_ is
// set once the scene is being left and shuts out further clicks and back keys.
constexpr const char* kFont = "fonts/Roboto-Bold.ttf";
constexpr const char* kClick = "sounds/Guess_ButtonClick.mp3";
const eng::Color3B kTitleGrey{77, 77, 77};
const eng::Color3B kTextGrey{106, 106, 106};

constexpr const char* kTermsText =
    "We want you to know how our service works and why we need your\nregistration details. If you do not "
    "comply with these new terms we\nunfortunately cannot allow you to play the game. By agreeing,you\nconfirm "
    "you are over the age of 16 and accept our Terms of Use.";
constexpr const char* kAdIntro =
    "This app personalizes your advertising experience. Below is\na list of partners we use to provide relevant "
    "advertising messages.";
constexpr const char* kAdText =
    "By agreeing below, you are consenting to allow us to share your data\nwith our advertising partners in order "
    "to provide you with personalized\nadvertisements. I understand that I can withdraw my consent at any\ntime "
    "from within the Data Settings of the game.";
}  // namespace

eng::Ptr<eng::Scene> PrivacyScene::createScene(bool adConsentOnly) {
    return makeTaggedScene(create(adConsentOnly), kSceneTag);
}

eng::Ptr<PrivacyScene> PrivacyScene::create(bool adConsentOnly) {
    eng::Ptr<PrivacyScene> p(new PrivacyScene());
    return p->initPrivacy(adConsentOnly) ? p : nullptr;
}

PrivacyScene::~PrivacyScene() {
    if (webView_) webView_->stopLoading();
}

bool PrivacyScene::initPrivacy(bool adConsentOnly) {
    if (!initWithColor(eng::Color4B{255, 255, 255, 255})) return false;
    game_ = MpbGame::getInstance();
    visibleSize_ = eng::Director::getInstance()->getVisibleSize();
    adConsentOnly_ = adConsentOnly;
    // Both page builders compute their layout from visibleSize_, so it has to be set before either
    // is called.
    if (adConsentOnly)
        showAdConsent();
    else
        showTermsAndConditions();
    return true;
}

void PrivacyScene::onEnter() {
    LayerColor::onEnter();
    // The banner stays away while the scene is up; showNextScene asks for it again.
    PCHideBanner();
    auto* d = eng::Director::getInstance()->getEventDispatcher();
    auto keys = eng::EventListenerKeyboard::create();
    keys->onKeyReleased = [this](eng::EventKeyboard::KeyCode code, eng::Event*) { onKeyReleased(int(code)); };
    d->addEventListenerWithSceneGraphPriority(keys, this);
}

void PrivacyScene::onKeyReleased(int keyCode) {
    // answered_ keeps a second key release, or one after a consent answer, from replacing the
    // scene again.
    if (keyCode != int(eng::EventKeyboard::KeyCode::KEY_BACK) || answered_) return;
    game_->playSound(kClick);
    if (adConsentOnly_) {
        // Leaving this way writes no setting, so an earlier consent answer stays as it was.
        answered_ = true;
        eng::Director::getInstance()->replaceScene(LobbyScene::createScene(""));
    } else {
        // The gate stands before the game: leaving it leaves the program.
        eng::Director::getInstance()->end();
    }
}

void PrivacyScene::addTitle(const std::string& text, float y) {
    auto title = eng::Label::createWithTTF(text, kFont, 52.8f, eng::Size(), eng::TextHAlignment::CENTER);
    if (!title) return;
    title->setName("privacy-title");
    title->setTextColor(eng::Color4B{kTitleGrey.r, kTitleGrey.g, kTitleGrey.b, 255});
    title->setAnchorPoint(eng::Vec2(0.5f, 0.5f));
    // Horizontal positions in this scene are fixed numbers, while heights follow the visible
    // height. The two buttons at 176 and 464 lie 144 to either side of this centre.
    title->setPosition(eng::Vec2(320, y));
    addChild(title, 2);
}

void PrivacyScene::addText(const std::string& text, float y) {
    auto label = eng::Label::createWithTTF(text, kFont, 18.4f, eng::Size(), eng::TextHAlignment::CENTER);
    if (!label) return;
    label->setName("privacy-text");
    label->setTextColor(eng::Color4B{kTextGrey.r, kTextGrey.g, kTextGrey.b, 255});
    label->setAnchorPoint(eng::Vec2(0.5f, 0.5f));
    label->setPosition(eng::Vec2(320, y));
    addChild(label, 2);
}

void PrivacyScene::addWebView(const std::string& page, float height) {
    const float h = visibleSize_.height;
    webView_ = eng::WebView::create();
    if (!webView_) return;
    webView_->setName("privacy-page");
    webView_->setAnchorPoint(eng::Vec2(0.5f, 0));
    // The anchor is on the bottom edge, so this is where the page starts and height tells how far
    // it reaches up. At a visible height of 1000 the bottom is at 246; the terms page passes 622
    // and so ends at 868, below the title centred at 935.
    webView_->setPosition(eng::Vec2(328, 0.11f * h + 136));
    webView_->setContentSize(eng::Size(560, height));
    webView_->setScalesPageToFit(true);
    // Links the player follows in the page open in the browser, never in the game.
    webView_->setJavascriptInterfaceScheme("http");
    webView_->setOnJSCallback([](eng::WebView*, const std::string& url) { eng::OpenUrl::open(url); });
    webView_->setOnDidFinishLoading([](eng::WebView*, const std::string&) {});
    // The server's page and the packaged copy share one name, so a new page needs a file of that
    // name under "privacy/" to have a fallback.
    const std::string copy = "privacy/" + page + ".html";
    webView_->setOnDidFailLoading([this, copy](eng::WebView* view, const std::string& url) {
        // The server is out of reach: the packaged copy of the same page stands in.
        auto* fu = eng::FileUtils::getInstance();
        const std::string path = fu->fullPathForFilename(copy);
        // Without a packaged copy nothing is loaded in its place, and packaged_ stays false.
        if (path.empty()) return;
        packaged_ = true;
        view->loadHTMLString(fu->getStringFromFile(path), url);
    });
    addChild(webView_, 1);
    // The load comes last, so that a failure, however early, finds the handler that brings in the
    // packaged copy.
    webView_->loadURL(privacy_rules::dataRequestPage(GameConfig::getInstance().dataRequestUrl, page));
}

void PrivacyScene::addButton(const char* frame, const char* name, float x, float y) {
    auto b = eng::Sprite::createWithSpriteFrameName(frame);
    // A missing frame gives an empty sprite instead of null, so the name, the position and the
    // listener below still have a node to go to.
    if (!b) b = eng::Sprite::create();
    b->setName(name);
    b->setPosition(eng::Vec2(x, y));
    addChild(b, 3);
    // These are bare pointers that do not keep the sprites alive, so the list must be emptied
    // whenever the children are removed, as showAdConsent does.
    buttons_.push_back(b.get());
    auto l = eng::EventListenerTouchOneByOne::create();
    l->setSwallowTouches(true);
    l->onTouchBegan = [](eng::Touch* t, eng::Event* e) {
        eng::Node* n = e->getCurrentTarget();
        return n && n->isVisible() && touchInsideNode(n, t->getLocation());
    };
    l->onTouchEnded = [this](eng::Touch* t, eng::Event* e) {
        eng::Node* n = e->getCurrentTarget();
        // The finger must also be lifted inside the button; sliding off before letting go cancels
        // the click.
        if (touchInsideNode(n, t->getLocation())) handleClick(n);
    };
    eng::Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(l, b.get());
}

void PrivacyScene::showTermsAndConditions() {
    const float h = visibleSize_.height;
    addTitle("Terms & Conditions", h - 0.065f * h);
    // The height leaves out a tenth at the top, the 0.11 share at the bottom and 168 units for the
    // text. Since addWebView starts the page at 0.11 of the height plus 136, its top comes to 0.9
    // of the height minus 32.
    addWebView("license", h - 0.1f * h - 0.11f * h - 168);
    addText(kTermsText, 0.11f * h + 45.76f);
    addButton("decline.png", "terms_decline", 176, 0.055f * h);
    addButton("rounded_accept.png", "terms_accept", 464, 0.055f * h);
}

void PrivacyScene::showAdConsent() {
    // The old page's failure handler captures this scene and sets packaged_, so a late failure of
    // the terms page would otherwise mark the consent page as packaged.
    if (webView_) webView_->stopLoading();
    removeAllChildrenWithCleanup(true);
    buttons_.clear();
    webView_ = nullptr;
    // Cleared along with the old view; the load of the new page decides it afresh.
    packaged_ = false;
    const float h = visibleSize_.height;
    const float titleY = h - 0.052f * h;
    addTitle("Ad Consent", titleY);
    addText(kAdIntro, titleY - 56);
    // addText gives its labels the same name, so the intro is renamed before the second text is
    // added. Afterwards "privacy-text" means the consent text alone.
    if (auto* intro = getChildByName("privacy-text")) intro->setName("privacy-intro");
    // The page is 56 units shorter than the terms page, which makes room for the intro under the
    // title. At a visible height of 1000 it ends at 812, with the intro centred at 892.
    addWebView("adconsent", h - 0.1f * h - 0.11f * h - 168 - 56);
    addText(kAdText, 0.11f * h + 36.608f);
    addButton("decline.png", "decline", 176, 0.044f * h);
    addButton("rounded_accept.png", "accept", 464, 0.044f * h);
}

void PrivacyScene::handleClick(eng::Node* sender) {
    // After a consent answer the buttons can still be touched until the scene is replaced; this
    // check keeps the answer from being stored or sent twice.
    if (!sender || answered_) return;
    const std::string name = sender->getName();
    game_->playSound(kClick);
    if (name == "terms_accept") {
        // The page is rebuilt in place; the touch that got here is done with its button.
        runAction(eng::CallFunc::create([this] { showAdConsent(); }));
    } else if (name == "terms_decline") {
        // answered_ stays false, so the player can close the message and still accept.
        eng::MessageBox::show("", kTermsDeclineMessage);
    } else if (name == "accept" || name == "decline") {
        answered_ = true;
        const int answer = name == "accept" ? 1 : 0;
        auto* s = eng::SettingsStore::getInstance();
        // Written for both answers: declining personalized advertising settles the gate just as
        // accepting does, and only the stored number differs, 1 or 0.
        s->setBoolForKey("show_terms", false);
        s->setIntegerForKey(DataCollectionManager::kConsentKey, answer);
        // Flushed before the platform is told and the scene changes, so both happen with the
        // answer already stored.
        s->flush();
        PCNotifyConsent(answer);
        showNextScene();
    }
}

void PrivacyScene::showNextScene() {
    PCShowBanner();
    eng::Director::getInstance()->replaceScene(LobbyScene::createScene(""));
}

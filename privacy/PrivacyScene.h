// PrivacyScene.h: the terms-and-consent gate: the terms page, the advertising-consent page,
// their answers and the back key. A plain white layer: no coin bar, no side menu.
#pragma once
#include <string>
#include <vector>

#include "engine/core/Scene.h"
#include "engine/nodes/LayerColor.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/WebView.h"

class MpbGame;

class PrivacyScene : public eng::LayerColor {
public:
    static constexpr int kSceneTag = 8;
    static constexpr const char* kTermsDeclineMessage =
        "If you do not comply with these new terms, we unfortunately cannot allow you to play the game.";

    // adConsentOnly false opens on the terms page, true on the advertising-consent page.
    static eng::Ptr<eng::Scene> createScene(bool adConsentOnly);
    static eng::Ptr<PrivacyScene> create(bool adConsentOnly);
    const char* getClassName() const override { return "PrivacyScene"; }
    void onEnter() override;

    void showTermsAndConditions();
    void showAdConsent();
    void handleClick(eng::Node* sender);
    void showNextScene();
    void onKeyReleased(int keyCode);

    bool isAdConsentOnly() const { return adConsentOnly_; }
    eng::WebView* getWebView() const { return webView_.get(); }
    // Whether the page shown is the packaged copy (the server could not be reached).
    bool showsPackagedPage() const { return packaged_; }

protected:
    PrivacyScene() = default;
    // A page still loading outlives the scene (the request holds it): its reply must not
    // reach a scene that is gone.
    ~PrivacyScene() override;
    bool initPrivacy(bool adConsentOnly);
    void addTitle(const std::string& text, float y);
    void addText(const std::string& text, float y);
    void addWebView(const std::string& page, float height);
    void addButton(const char* frame, const char* name, float x, float y);

    MpbGame* game_ = nullptr;
    eng::Size visibleSize_;
    bool adConsentOnly_ = false;
    bool answered_ = false;
    bool packaged_ = false;
    eng::Ptr<eng::WebView> webView_;
    std::vector<eng::Node*> buttons_;
};

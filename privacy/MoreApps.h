// MoreApps.h: the in-app page of the maker's other apps, a web view that talks back through
// the custom scheme agreed with the page.
#pragma once
#include "engine/nodes/LayerColor.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/WebView.h"

class MpbGame;

class MoreApps : public eng::WebView {
public:
    static eng::Ptr<MoreApps> create();
    const char* getClassName() const override { return "MoreApps"; }
    void show(bool animated);
    void hide();
    // A link of the custom scheme, as the page sends it.
    void handleSchemeLink(const std::string& url);
    // The page's address: the configured page with "app" set to our store identifier.
    static std::string pageUrl();

protected:
    MoreApps() = default;
    bool initPage();

    MpbGame* game_ = nullptr;
    eng::Size visibleSize_;
    eng::Ptr<eng::LayerColor> background_;
};

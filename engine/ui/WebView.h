// WebView.h: the least web view: fetches a page over HTTP(S), shows its text in a scrolling
// column, and hands followed links to a callback (registered scheme) or to OpenUrl.
#pragma once
#include <functional>
#include <string>

#include "engine/core/Types.h"
#include "engine/ui/HtmlText.h"
#include "engine/ui/Widget.h"

namespace eng {

class ScrollView;

class WebView : public Widget {
public:
    using UrlCallback = std::function<void(WebView* sender, const std::string& url)>;
    using ShouldStartCallback = std::function<bool(WebView* sender, const std::string& url)>;

    static Ptr<WebView> create();
    bool init() override;
    const char* getClassName() const override { return "WebView"; }
    void describe(NodeFields& out) const override;
    void setContentSize(const Size& s) override;

    // Fetches through HttpClient; the callbacks run on the main thread when the reply is in.
    void loadURL(const std::string& url);
    void loadHTMLString(const std::string& html, const std::string& baseUrl = "");
    void reload();
    // Drops a load in flight (its reply is ignored).
    void stopLoading();
    bool isLoading() const { return loading_; }
    const std::string& getURL() const { return url_; }

    // Links of this scheme go to the JS callback instead of being opened.
    void setJavascriptInterfaceScheme(const std::string& scheme);
    const std::string& getJavascriptInterfaceScheme() const { return jsScheme_; }
    void setOnJSCallback(UrlCallback cb) { onJS_ = std::move(cb); }
    // Asked before a followed link is handled; false drops it.
    void setOnShouldStartLoading(ShouldStartCallback cb) { onShouldStart_ = std::move(cb); }
    void setOnDidFinishLoading(UrlCallback cb) { onFinish_ = std::move(cb); }
    void setOnDidFailLoading(UrlCallback cb) { onFail_ = std::move(cb); }
    // Accepted for compatibility: text always wraps to the view's width.
    void setScalesPageToFit(bool fit) { scalesToFit_ = fit; }

    // Text style of the page.
    void setTextFont(const std::string& ttfFile, float size);
    void setTextColor(const Color3B& c);
    void setLinkColor(const Color3B& c);

    // What is shown, for tests and the automation dump.
    const HtmlPage& getPage() const { return page_; }
    std::string getText() const { return page_.plainText(); }
    // Every link of the page, in order; following one acts as the player's tap on it.
    std::vector<HtmlLink> getLinks() const;
    bool followLink(size_t index);
    // Handles a link as if followed in the page: the JS callback for the registered scheme,
    // OpenUrl otherwise. False when refused.
    bool handleLink(const std::string& url);
    ScrollView* getScrollView() const { return scroll_.get(); }

protected:
    WebView() = default;
    void show(const std::string& html, const std::string& baseUrl);
    void rebuild();

    Ptr<ScrollView> scroll_;
    HtmlPage page_;
    std::string url_;
    std::string jsScheme_;
    UrlCallback onJS_, onFinish_, onFail_;
    ShouldStartCallback onShouldStart_;
    bool scalesToFit_ = false;
    bool loading_ = false;
    unsigned generation_ = 0;
    std::string font_;
    float fontSize_ = 20;
    Color3B textColor_{60, 60, 60};
    Color3B linkColor_{30, 90, 200};
};

}  // namespace eng

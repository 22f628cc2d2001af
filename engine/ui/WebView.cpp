// WebView.cpp: page fetch, text layout as stacked labels, and link dispatch.
#include "engine/ui/WebView.h"

#include <algorithm>
#include <cctype>

#include "engine/nodes/Label.h"
#include "engine/services/HttpClient.h"
#include "engine/services/OpenUrl.h"
#include "engine/ui/ScrollView.h"

namespace eng {

namespace {

// Turns a fetched page or a given HTML string into labels stacked inside a scroll view. Both ways
// in end in show, which parses into page_, and rebuild, which makes the rows from page_ again when
// the size, font or a colour changes. generation_ ties a reply to the newest load: starting or
// stopping a load raises it, so an older reply no longer matches and is dropped. Tapped links and
// followLink meet in handleLink.
constexpr const char* kFallbackFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
constexpr float kPadding = 8;
constexpr float kParagraphGap = 10;

std::string schemeOf(const std::string& url) {
    size_t colon = url.find(':');
    if (colon == std::string::npos) return "";
    std::string s = url.substr(0, colon);
    for (auto& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

}  // namespace

Ptr<WebView> WebView::create() {
    Ptr<WebView> v(new WebView());
    return v->init() ? v : nullptr;
}

bool WebView::init() {
    if (!Widget::init()) return false;
    scroll_ = ScrollView::create();
    if (!scroll_) return false;
    scroll_->setDirection(ScrollView::Direction::VERTICAL);
    scroll_->setBounceEnabled(true);
    Node::addChild(scroll_.get());
    return true;
}

void WebView::describe(NodeFields& out) const {
    Widget::describe(out);
    out["url"] = url_;
    std::string text = getText();
    out["text"] = text.size() > 200 ? text.substr(0, 200) : text;
}

void WebView::setContentSize(const Size& s) {
    Widget::setContentSize(s);
    if (scroll_) {
        scroll_->setContentSize(s);
        // Labels wrap to the view's width, so a new size needs new rows, which also returns the
        // scroll to the top.
        rebuild();
    }
}

void WebView::setJavascriptInterfaceScheme(const std::string& scheme) {
    jsScheme_ = scheme;
    // schemeOf lower-cases too, so the comparison in handleLink ignores case.
    for (auto& c : jsScheme_) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
}

void WebView::setTextFont(const std::string& ttfFile, float size) {
    font_ = ttfFile;
    fontSize_ = size;
    rebuild();
}

void WebView::setTextColor(const Color3B& c) {
    textColor_ = c;
    rebuild();
}

void WebView::setLinkColor(const Color3B& c) {
    linkColor_ = c;
    rebuild();
}

void WebView::loadURL(const std::string& url) {
    url_ = url;
    loading_ = true;
    unsigned gen = ++generation_;
    Ptr<WebView> self(this);  // the page outlives its node until the reply is handled
    HttpClient::getInstance().get(url, {"Accept: text/html"}, [self, gen, url](const HttpResponse& r) {
        // With two quick loads numbered 1 and 2, reply 1 finds generation_ at 2 and leaves
        // loading_ and the page to reply 2.
        if (gen != self->generation_) return;
        self->loading_ = false;
        if (r.succeeded && r.statusCode >= 200 && r.statusCode < 300) {
            // The page is in place before the callback runs, so the callback can read its text and
            // links.
            self->show(r.bodyString(), url);
            if (self->onFinish_) self->onFinish_(self.get(), url);
        } else {
            // A page that fails leaves an empty view.
            self->show("", url);
            if (self->onFail_) self->onFail_(self.get(), url);
        }
    }, "WebView");
}

void WebView::loadHTMLString(const std::string& html, const std::string& baseUrl) {
    // Keeps the reply of an earlier loadURL from replacing this page. The finish callback then
    // runs before this method returns.
    ++generation_;
    loading_ = false;
    url_ = baseUrl;
    show(html, baseUrl);
    if (onFinish_) onFinish_(this, baseUrl);
}

void WebView::reload() {
    // After loadHTMLString, url_ is the base URL, so this fetches that address rather than showing
    // the string again.
    if (!url_.empty()) loadURL(url_);
}

void WebView::stopLoading() {
    // Neither the finish nor the fail callback runs for the dropped load, and the page on show
    // stays.
    ++generation_;
    loading_ = false;
}

void WebView::show(const std::string& html, const std::string& baseUrl) {
    page_ = HtmlText::parse(html, baseUrl);
    rebuild();
}

// One label per paragraph, stacked from the top; a paragraph with links is one touch target
// that follows its first link.
void WebView::rebuild() {
    if (!scroll_) return;
    scroll_->removeAllChildrenWithCleanup(true);
    // An unset width of 0 would give -16 after padding; the floor keeps the wrap width positive.
    float width = std::max(1.0f, size_.width - 2 * kPadding);
    struct Row {
        Ptr<Node> node;
        float height;
    };
    // Two passes are needed: y grows upwards, so the first row's position depends on the total
    // height, known only once every label is made.
    std::vector<Row> rows;
    float total = kPadding;
    for (const auto& block : page_.blocks) {
        TTFConfig cfg;
        cfg.fontFilePath = font_.empty() ? kFallbackFont : font_;
        cfg.fontSize = fontSize_;
        Ptr<Label> label = Label::createWithTTF(cfg, block.text, TextHAlignment::LEFT, width);
        if (!label) continue;
        label->setColor(block.links.empty() ? textColor_ : linkColor_);
        label->setAnchorPoint(Vec2(0, 0));
        Size ls = label->getContentSize();
        Ptr<Node> row;
        if (block.links.empty()) {
            row = label.get();
        } else {
            Ptr<Widget> hit = Widget::create();
            hit->setAnchorPoint(Vec2(0, 0));
            hit->setContentSize(Size(width, ls.height));
            hit->addChild(label.get());
            // Copied for the callback, because the next show replaces page_ and its blocks. The
            // callback holds a plain this, since a Ptr would make a cycle from view to row and
            // back.
            std::string href = block.links.front().href;
            hit->addClickEventListener([this, href](Ref*) { handleLink(href); });
            hit->setTouchEnabled(true);
            row = hit.get();
        }
        rows.push_back({row, ls.height});
        total += ls.height + kParagraphGap;
    }
    total += kPadding;
    scroll_->setInnerContainerSize(Size(size_.width, total));
    // Read back because the container is never smaller than the view. Rows of 20 and 30 total 86;
    // in a view 200 high, top starts at 192, not 78, and the rows sit at 172 and 132.
    float top = scroll_->getInnerContainerSize().height - kPadding;
    for (auto& r : rows) {
        top -= r.height;
        r.node->setPosition(kPadding, top);
        scroll_->addChild(r.node.get());
        top -= kParagraphGap;
    }
    scroll_->jumpToTop();
}

std::vector<HtmlLink> WebView::getLinks() const {
    std::vector<HtmlLink> out;
    for (const auto& b : page_.blocks) out.insert(out.end(), b.links.begin(), b.links.end());
    return out;
}

bool WebView::followLink(size_t index) {
    auto links = getLinks();
    // The index counts links, not paragraphs: if the first paragraph has two links, index 2 is the
    // first link after it.
    if (index >= links.size()) return false;
    return handleLink(links[index].href);
}

bool WebView::handleLink(const std::string& url) {
    // Asked first, so it can also refuse links of the registered scheme.
    if (onShouldStart_ && !onShouldStart_(this, url)) return false;
    // The empty check stops a URL without a colon from matching an unset scheme. With no JS
    // callback set, the link goes to OpenUrl.
    if (!jsScheme_.empty() && schemeOf(url) == jsScheme_ && onJS_) {
        onJS_(this, url);
        return true;
    }
    return OpenUrl::open(url);
}

}  // namespace eng

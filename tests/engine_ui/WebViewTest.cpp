// WebViewTest.cpp: page text, link dispatch and loading through the HTTP client.
#include <chrono>
#include <thread>

#include "../engine_net/TestHttpServer.h"
#include "UiTestSupport.h"
#include "engine/core/MainQueue.h"
#include "engine/services/MessageBox.h"
#include "engine/services/OpenUrl.h"
#include "engine/ui/HtmlText.h"
#include "engine/ui/WebView.h"

using eng::HtmlText;
using eng::WebView;

TEST(HtmlText, MarkupIsRemovedAndLinksKept) {
    const std::string html =
        "<html><head><title>Terms &amp; Rules</title><style>p{color:red}</style>"
        "<script>var a = '<p>not text</p>';</script></head><body>"
        "<h1>Welcome</h1><!-- hidden <b>comment</b> -->"
        "<p>First   line\n of &lt;text&gt; &#233;t&#xE9;.</p>"
        "<p>Read <a href=\"/privacy\">our policy</a> or <A HREF='more.html'>more</A>.</p>"
        "line<br>break<div>x &nbsp; y</div></body></html>";
    // The second argument is the page's own address, which relative links are resolved against:
    // "/privacy" replaces the whole path, while "more.html" replaces just the last segment,
    // terms.html.
    auto page = HtmlText::parse(html, "https://example.org/docs/terms.html");
    EXPECT_EQ(page.title, "Terms & Rules");
    // The heading, both paragraphs and the div each make a block, and br splits the loose text
    // before the div into "line" and "break", which gives six.
    ASSERT_EQ(page.blocks.size(), 6u);
    EXPECT_EQ(page.blocks[0].text, "Welcome");
    // Runs of spaces and line breaks shrink to one space. The decoded < and > stay text and are
    // not read as a tag, and the decimal and hexadecimal references both give U+00E9, the bytes C3
    // A9.
    EXPECT_EQ(page.blocks[1].text, "First line of <text> \xC3\xA9t\xC3\xA9.");
    EXPECT_EQ(page.blocks[2].text, "Read our policy or more.");
    ASSERT_EQ(page.blocks[2].links.size(), 2u);
    EXPECT_EQ(page.blocks[2].links[0].text, "our policy");
    EXPECT_EQ(page.blocks[2].links[0].href, "https://example.org/privacy");
    EXPECT_EQ(page.blocks[2].links[1].href, "https://example.org/docs/more.html");
    EXPECT_EQ(page.blocks[3].text, "line");
    EXPECT_EQ(page.blocks[4].text, "break");
    EXPECT_EQ(page.blocks[5].text, "x y");
    // The script holds markup inside a string, so its content has to be dropped whole rather than
    // parsed for tags.
    EXPECT_EQ(page.plainText().find("not text"), std::string::npos);
    EXPECT_EQ(page.plainText().find("color"), std::string::npos);
}

TEST(HtmlText, ResolvesRelativeLinks) {
    struct Case {
        const char *href, *base, *want;
    };
    // An href with a scheme of its own passes through, web address or not. Otherwise the base
    // lends what is lacking: its query goes before the last segment is cut, so "/dir/page?q=1"
    // leaves "/dir/"; a base without a path gains a slash; "//c.org/z" takes just the scheme;
    // "#top" replaces "#old". With an empty base the href stays as written.
    const Case cases[] = {
        {"https://a.org/x", "https://b.org/y", "https://a.org/x"},
        {"moreapps:back", "https://b.org/y", "moreapps:back"},
        {"/x", "https://b.org/dir/page?q=1", "https://b.org/x"},
        {"x", "https://b.org/dir/page?q=1", "https://b.org/dir/x"},
        {"x", "https://b.org", "https://b.org/x"},
        {"//c.org/z", "https://b.org/", "https://c.org/z"},
        {"#top", "https://b.org/p#old", "https://b.org/p#top"},
        {"x", "", "x"},
    };
    for (const auto& c : cases) EXPECT_EQ(HtmlText::resolve(c.href, c.base), c.want) << c.href << " @ " << c.base;
}

TEST(HtmlText, UnclosedAndBrokenMarkupDoesNotLoseText) {
    // The second <p> arrives with both the link and the first paragraph open, and has to end both:
    // the link keeps its text and stays in block 0. An unknown entity and a bare ampersand are
    // kept as typed.
    auto page = HtmlText::parse("<p>a <a href='x:1'>link<p>next &bogus; & < end");
    ASSERT_GE(page.blocks.size(), 2u);
    EXPECT_EQ(page.blocks[0].text, "a link");
    ASSERT_EQ(page.blocks[0].links.size(), 1u);
    EXPECT_EQ(page.blocks[0].links[0].href, "x:1");
    EXPECT_EQ(page.blocks[1].text, "next &bogus; &");
}

namespace {

class WebViewTest : public uitest::UiFixture {
protected:
    void SetUp() override {
        UiFixture::SetUp();
        eng::MessageBox::setHeadless(true);
        // The record is shared by the whole program, and a test below compares all of it, so
        // entries from an earlier test would make that comparison fail.
        eng::OpenUrl::clearRecorded();
        web_ = WebView::create();
        web_->setContentSize(eng::Size(560, 600));
        web_->setPosition(320, 480);
        scene()->addChild(web_.get());
        step();
    }
    // Steps frames until the page load ended (the reply is delivered by the frame's drain).
    bool settle() {
        // At most 2000 rounds of 2 ms sleep, so a load that never ends costs some four seconds and
        // then returns false instead of hanging the test run.
        for (int i = 0; i < 2000 && (web_->isLoading() || eng::MainQueue::tasksInFlight() > 0); ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
            step();
        }
        return !web_->isLoading();
    }
    eng::Ptr<WebView> web_;
};

}  // namespace

TEST_F(WebViewTest, RegisteredSchemeGoesToTheCallbackOtherLinksToOpenUrl) {
    std::vector<std::string> js;
    // The scheme is matched without regard to case: "MOREAPPS:install/x" reaches the callback too,
    // with its spelling unchanged.
    web_->setJavascriptInterfaceScheme("moreapps");
    web_->setOnJSCallback([&](WebView*, const std::string& url) { js.push_back(url); });
    web_->loadHTMLString(
        "<p><a href='moreapps:back'>Back</a></p><p><a href='https://example.org/app'>Get</a></p>"
        "<p><a href='javascript:alert(1)'>Bad</a></p><p><a href='MOREAPPS:install/x'>Install</a></p>");
    ASSERT_EQ(web_->getLinks().size(), 4u);
    EXPECT_TRUE(web_->followLink(0));
    EXPECT_TRUE(web_->followLink(1));
    // A javascript link keeps its place in the list, so the next one is index 3, but following it
    // is refused and reaches neither the callback nor OpenUrl.
    EXPECT_FALSE(web_->followLink(2));
    EXPECT_TRUE(web_->followLink(3));
    EXPECT_FALSE(web_->followLink(9));
    EXPECT_EQ(js, (std::vector<std::string>{"moreapps:back", "MOREAPPS:install/x"}));
    EXPECT_EQ(eng::OpenUrl::recorded(), std::vector<std::string>{"https://example.org/app"});
}

TEST_F(WebViewTest, TappingALinkParagraphFollowsIt) {
    std::vector<std::string> js;
    // With "http" as the registered scheme an ordinary web address goes to the callback, so the
    // tap can be seen in js.
    web_->setJavascriptInterfaceScheme("http");
    web_->setOnJSCallback([&](WebView*, const std::string& url) { js.push_back(url); });
    web_->loadHTMLString("<p><a href='http://example.org/terms'>Terms of use</a></p><p>plain</p>");
    step();
    // The first paragraph sits at the top-left of the view (560 x 600 centred at 320, 480).
    tap({100, 480 + 300 - 15});
    EXPECT_EQ(js, std::vector<std::string>{"http://example.org/terms"});
}

TEST_F(WebViewTest, LoadsAPageAndReportsTheEnd) {
    testnet::TestHttpServer server;
    std::vector<std::string> finished, failed;
    web_->setOnDidFinishLoading([&](WebView*, const std::string& url) { finished.push_back(url); });
    web_->setOnDidFailLoading([&](WebView*, const std::string& url) { failed.push_back(url); });
    web_->loadURL(server.url("/echo"));
    // loadURL returns before the reply is handled, so the view must still be loading here;
    // settle() then runs the frames that deliver it.
    EXPECT_TRUE(web_->isLoading());
    ASSERT_TRUE(settle());
    EXPECT_EQ(finished, std::vector<std::string>{server.url("/echo")});
    EXPECT_NE(web_->getText().find("GET /echo"), std::string::npos) << web_->getText();

    web_->loadURL(server.url("/gone"));
    ASSERT_TRUE(settle());
    EXPECT_EQ(failed, std::vector<std::string>{server.url("/gone")});
    // A failed load also clears the text of the page before it, and it reports through the fail
    // callback alone: finished keeps its single entry from /echo.
    EXPECT_TRUE(web_->getText().empty());
    EXPECT_EQ(finished.size(), 1u);
}

// HtmlText.h: turns a web page into plain paragraphs and the links they hold.
#pragma once
#include <string>
#include <vector>

namespace eng {

struct HtmlLink {
    std::string text;
    std::string href;  // resolved against the page address when relative
};

struct HtmlBlock {
    std::string text;  // white space collapsed, entities decoded
    std::vector<HtmlLink> links;
};

struct HtmlPage {
    std::string title;
    std::vector<HtmlBlock> blocks;
    std::string plainText() const;  // blocks joined by blank lines
};

class HtmlText {
public:
    // Markup removed; scripts, styles and comments dropped; block tags and <br> break
    // paragraphs.
    static HtmlPage parse(const std::string& html, const std::string& baseUrl = "");
    static std::string decodeEntities(const std::string& s);
    // "/x" and "x" against "https://host/dir/page" give "https://host/x" and
    // "https://host/dir/x"; links with a scheme stay as they are.
    static std::string resolve(const std::string& href, const std::string& baseUrl);
};

}  // namespace eng

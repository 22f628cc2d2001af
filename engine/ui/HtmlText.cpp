// HtmlText.cpp: a forgiving single-pass tag scanner; enough for text pages and their links.
#include "engine/ui/HtmlText.h"

#include <cctype>
#include <cstdlib>

namespace eng {

namespace {

// Turns HTML into titled text blocks with links, in one pass without building a tree. The parser
// gathers raw text until a block tag, then decodes entities and collapses white space, in that
// order and only after the markup is gone, so an escaped "&lt;b&gt;" stays text. Link addresses
// are cut from the tag, decoded and resolved against the page address. Lowercasing works byte by
// byte and keeps the length, so positions found in a lowered copy are valid in the original.
std::string lower(std::string s) {
    for (auto& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// Matches exactly, so the name must already be lower case. Opening and closing tags both count, as
// the caller strips the slash.
bool isBlockTag(const std::string& t) {
    static const char* const kBlocks[] = {"p", "div", "br", "li", "ul", "ol", "h1", "h2", "h3", "h4", "h5",
                                          "h6", "tr", "table", "section", "article", "header", "footer",
                                          "blockquote", "pre", "hr", "dl", "dt", "dd", "body", "nav", "form"};
    for (const char* b : kBlocks)
        if (t == b) return true;
    return false;
}

void appendUtf8(std::string& out, unsigned long cp) {
    // Zero, surrogates and values past the Unicode range cannot be written as valid text, so they
    // become the replacement character U+FFFD.
    if (cp == 0 || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) cp = 0xFFFD;
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        // Two bytes: 0xA9 gives 0xC0 | 2 = 0xC2, then 0x80 | 0x29 = 0xA9.
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

// The value of attribute `name` inside a tag's text, or "".
std::string attribute(const std::string& tag, const std::string& name) {
    // Names are matched in the lowered copy, but values are cut from the original because
    // addresses can be case sensitive.
    std::string l = lower(tag);
    size_t at = 0;
    while ((at = l.find(name, at)) != std::string::npos) {
        // White space must come before the name and '=' after it, so "data-href=" does not pass
        // for "href".
        bool startOk = at > 0 && std::isspace(static_cast<unsigned char>(l[at - 1]));
        size_t p = at + name.size();
        while (p < l.size() && std::isspace(static_cast<unsigned char>(l[p]))) ++p;
        if (!startOk || p >= l.size() || l[p] != '=') {
            at += name.size();
            continue;
        }
        ++p;
        while (p < l.size() && std::isspace(static_cast<unsigned char>(l[p]))) ++p;
        if (p >= l.size()) return "";
        char q = tag[p];
        if (q == '"' || q == '\'') {
            size_t e = tag.find(q, p + 1);
            // A missing closing quote takes the rest of the tag as the value.
            return tag.substr(p + 1, e == std::string::npos ? std::string::npos : e - p - 1);
        }
        size_t e = p;
        while (e < tag.size() && !std::isspace(static_cast<unsigned char>(tag[e])) && tag[e] != '>') ++e;
        return tag.substr(p, e - p);
    }
    return "";
}

// Collapses runs of white space to one space, trimming the ends.
std::string collapse(const std::string& s) {
    std::string out;
    bool space = false;
    for (char c : s) {
        if (std::isspace(static_cast<unsigned char>(c))) {
            // A space is only noted here and written before the next visible character. Leading
            // space is dropped because out is still empty, trailing space because nothing follows:
            // "  a \n b " gives "a b".
            space = !out.empty();
            continue;
        }
        if (space) out += ' ';
        space = false;
        out += c;
    }
    return out;
}

}  // namespace

std::string HtmlPage::plainText() const {
    std::string out;
    for (const auto& b : blocks) {
        if (!out.empty()) out += "\n\n";
        out += b.text;
    }
    return out;
}

std::string HtmlText::decodeEntities(const std::string& s) {
    std::string out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] != '&') {
            out += s[i];
            continue;
        }
        size_t semi = s.find(';', i);
        // A semicolon more than 10 characters away is taken as unrelated, so a lone '&' in prose
        // stays as it is. The longest valid decimal form, "&#1114111;", has a distance of 9 and
        // fits.
        if (semi == std::string::npos || semi - i > 10) {
            out += '&';
            continue;
        }
        std::string name = s.substr(i + 1, semi - i - 1);
        std::string rep;
        if (!name.empty() && name[0] == '#') {
            bool hex = name.size() > 1 && (name[1] == 'x' || name[1] == 'X');
            const char* digits = name.c_str() + (hex ? 2 : 1);
            char* end = nullptr;
            unsigned long cp = std::strtoul(digits, &end, hex ? 16 : 10);
            // Digits must run right up to the semicolon; otherwise rep stays empty and the text is
            // kept.
            if (end && *end == 0 && end != digits) appendUtf8(rep, cp);
        } else {
            std::string n = lower(name);
            if (n == "amp") rep = "&";
            else if (n == "lt") rep = "<";
            else if (n == "gt") rep = ">";
            else if (n == "quot") rep = "\"";
            else if (n == "apos") rep = "'";
            else if (n == "nbsp") rep = " ";
            else if (n == "copy") rep = "\xC2\xA9";
            else if (n == "reg") rep = "\xC2\xAE";
            else if (n == "mdash") rep = "\xE2\x80\x94";
            else if (n == "ndash") rep = "\xE2\x80\x93";
            else if (n == "hellip") rep = "\xE2\x80\xA6";
            else if (n == "rsquo") rep = "\xE2\x80\x99";
            else if (n == "lsquo") rep = "\xE2\x80\x98";
            else if (n == "ldquo") rep = "\xE2\x80\x9C";
            else if (n == "rdquo") rep = "\xE2\x80\x9D";
        }
        // An unknown entity gives back only its '&'; the loop then copies the rest, so "&foo;"
        // comes out unchanged.
        if (rep.empty()) {
            out += '&';
            continue;
        }
        out += rep;
        // Skips the whole entity, so its result is not decoded again: "&amp;lt;" gives "&lt;", not
        // "<".
        i = semi;
    }
    return out;
}

std::string HtmlText::resolve(const std::string& href, const std::string& baseUrl) {
    if (href.empty() || baseUrl.empty()) return href;
    // A scheme: letters, digits, + - . before the first colon, and no slash before it.
    size_t colon = href.find(':');
    size_t slash = href.find('/');
    if (colon != std::string::npos && (slash == std::string::npos || colon < slash) && colon > 0 &&
        std::isalpha(static_cast<unsigned char>(href[0])))
        return href;
    size_t schemeEnd = baseUrl.find("://");
    if (schemeEnd == std::string::npos) return href;
    size_t hostEnd = baseUrl.find_first_of("/?#", schemeEnd + 3);
    std::string origin = baseUrl.substr(0, hostEnd);
    if (href.rfind("//", 0) == 0) return baseUrl.substr(0, schemeEnd + 1) + href;
    if (href[0] == '/') return origin + href;
    if (href[0] == '#' || href[0] == '?') {
        size_t cut = baseUrl.find(href[0] == '#' ? "#" : "?");
        return baseUrl.substr(0, cut) + href;
    }
    std::string path = hostEnd == std::string::npos ? "/" : baseUrl.substr(hostEnd);
    size_t q = path.find_first_of("?#");
    // The query goes before the last slash is sought, since it may hold slashes itself:
    // "/dir/page?u=/a/b" must give "/dir/", not "/dir/page?u=/a/".
    if (q != std::string::npos) path = path.substr(0, q);
    path = path.substr(0, path.rfind('/') + 1);
    return origin + path + href;
}

HtmlPage HtmlText::parse(const std::string& html, const std::string& baseUrl) {
    HtmlPage page;
    std::string raw;            // current block, before collapsing
    HtmlBlock block;
    bool inLink = false;
    std::string linkText, linkHref;
    bool inTitle = false;

    // Ends the current block and starts an empty one. A block whose text collapses to nothing is
    // not kept, so adjacent block tags such as "</p><p>" add no empty paragraphs.
    auto flush = [&] {
        block.text = collapse(decodeEntities(raw));
        if (!block.text.empty()) page.blocks.push_back(block);
        raw.clear();
        block = HtmlBlock{};
    };

    const std::string lowered = lower(html);
    size_t i = 0;
    while (i < html.size()) {
        char c = html[i];
        if (c != '<') {
            size_t next = html.find('<', i);
            std::string text = html.substr(i, next == std::string::npos ? std::string::npos : next - i);
            if (inTitle) page.title += text;
            else {
                raw += text;
                if (inLink) linkText += text;
            }
            i = next == std::string::npos ? html.size() : next;
            continue;
        }
        if (html.compare(i, 4, "<!--") == 0) {
            size_t e = html.find("-->", i + 4);
            // An unclosed comment swallows the rest of the page.
            i = e == std::string::npos ? html.size() : e + 3;
            continue;
        }
        size_t close = html.find('>', i);
        // A '<' with no '>' after it ends the scan; text gathered so far is still flushed below.
        if (close == std::string::npos) break;
        std::string tag = html.substr(i + 1, close - i - 1);
        i = close + 1;
        bool end = !tag.empty() && tag[0] == '/';
        size_t ns = end ? 1 : 0;
        size_t ne = ns;
        while (ne < tag.size() && (std::isalnum(static_cast<unsigned char>(tag[ne])))) ++ne;
        std::string name = lower(tag.substr(ns, ne - ns));
        if (!end && (name == "script" || name == "style")) {
            // Jumps straight to the closing tag, because script text may hold '<' characters that
            // are not tags.
            size_t e = lowered.find("</" + name, i);
            size_t gt = e == std::string::npos ? std::string::npos : html.find('>', e);
            i = gt == std::string::npos ? html.size() : gt + 1;
            continue;
        }
        if (name == "title") {
            inTitle = !end;
            continue;
        }
        if (name == "a") {
            if (!end) {
                // A new link ends one left open, so the earlier link keeps its own text and
                // address.
                if (inLink && !linkHref.empty())
                    block.links.push_back({collapse(decodeEntities(linkText)), linkHref});
                inLink = true;
                linkText.clear();
                linkHref = resolve(decodeEntities(attribute(tag, "href")), baseUrl);
            } else if (inLink) {
                inLink = false;
                if (!linkHref.empty()) block.links.push_back({collapse(decodeEntities(linkText)), linkHref});
            }
            continue;
        }
        if (isBlockTag(name)) {
            // A link left open across a block break still belongs to the block it began in.
            if (inLink && !linkHref.empty()) {
                block.links.push_back({collapse(decodeEntities(linkText)), linkHref});
                // The link has been recorded, so the empty address stops a later closing tag from
                // adding it again to the next block.
                linkHref.clear();
            }
            flush();
        }
    }
    if (inLink && !linkHref.empty()) block.links.push_back({collapse(decodeEntities(linkText)), linkHref});
    // The last block may have no closing tag, so it is flushed here after any open link is added
    // to it.
    flush();
    page.title = collapse(decodeEntities(page.title));
    return page;
}

}  // namespace eng

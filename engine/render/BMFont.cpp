// BMFont.cpp: reads "info", "common", "page", "char" and "kerning" lines.
#include "engine/render/BMFont.h"

#include <sstream>

#include "engine/render/TextureCache.h"
#include "engine/services/FileUtils.h"

namespace eng {

namespace {
// Splits one line into key=value pairs, starting at the first space so the leading tag is skipped;
// a line with no space gives an empty map. `char id=65 x=10` yields id → 65 and x → 10. A repeated
// key keeps its last value.
std::map<std::string, std::string> fields(const std::string& line) {
    std::map<std::string, std::string> out;
    size_t i = line.find(' ');
    while (i != std::string::npos && i < line.size()) {
        while (i < line.size() && line[i] == ' ') ++i;
        size_t eq = line.find('=', i);
        if (eq == std::string::npos) break;
        std::string key = line.substr(i, eq - i);
        size_t v = eq + 1, end;
        std::string value;
        if (v < line.size() && line[v] == '"') {
            end = line.find('"', v + 1);
            // An unclosed quote takes the rest of the line as its value. The increment below steps
            // over the closing quote, and may pass the line's end, which the loop condition
            // tolerates.
            if (end == std::string::npos) end = line.size();
            value = line.substr(v + 1, end - v - 1);
            ++end;
        } else {
            end = line.find(' ', v);
            if (end == std::string::npos) end = line.size();
            value = line.substr(v, end - v);
        }
        out[key] = value;
        i = end;
    }
    return out;
}
// A missing key and a value that isn't a number both read as 0, so parse() can't tell them from a
// written zero.
int num(const std::map<std::string, std::string>& f, const char* k) {
    auto it = f.find(k);
    return it == f.end() ? 0 : std::atoi(it->second.c_str());
}
}  // namespace

namespace {
// Holds a reference to each font, which keeps the raw pointers given out by load() and
// registerFont() valid while the entry stays. Keys are registered names as well as full paths.
std::map<std::string, Ptr<BMFont>>& fontCache() {
    static std::map<std::string, Ptr<BMFont>> cache;
    return cache;
}
}  // namespace

BMFont* BMFont::registerFont(const std::string& key, const std::string& text, Texture2D* page0) {
    if (!page0) return nullptr;
    Ptr<BMFont> f = parse(text, "", page0);
    if (!f) return nullptr;
    // Registering a key again replaces its entry and drops the cache's reference to the earlier
    // font.
    fontCache()[key] = f;
    return f.get();
}

BMFont* BMFont::load(const std::string& fntFile) {
    auto& cache = fontCache();
    // The name as given is tried before any file lookup, which is how registered fonts are found.
    auto known = cache.find(fntFile);
    if (known != cache.end()) return known->second.get();
    std::string full = FileUtils::getInstance()->fullPathForFilename(fntFile);
    if (full.empty()) return nullptr;
    auto it = cache.find(full);
    if (it != cache.end()) return it->second.get();
    std::string dir = full.substr(0, full.rfind('/') + 1);
    Ptr<BMFont> f = parse(FileUtils::getInstance()->getStringFromFile(full), dir);
    // A failed parse isn't cached, so the next call reads the file again.
    if (!f) return nullptr;
    cache[full] = f;
    return f.get();
}

Ptr<BMFont> BMFont::parse(const std::string& text, const std::string& baseDir, Texture2D* page0) {
    Ptr<BMFont> f(new BMFont());
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        std::string tag = line.substr(0, line.find(' '));
        auto fl = fields(line);
        if (tag == "info") {
            f->size_ = std::abs(num(fl, "size"));
        } else if (tag == "common") {
            f->lineHeight_ = num(fl, "lineHeight");
            f->base_ = num(fl, "base");
        } else if (tag == "page") {
            int id = num(fl, "id");
            // Checked before the id sizes the vector below: one id outside 0 to 64 rejects the
            // whole font.
            if (id < 0 || id > 64) return nullptr;
            Texture2D* t = id == 0 && page0 ? page0 : TextureCache::getInstance()->addImage(baseDir + fl["file"], false);
            if (!t) return nullptr;
            if (static_cast<int>(f->pages_.size()) <= id) f->pages_.resize(id + 1);
            f->pages_[id] = t;
        } else if (tag == "char") {
            Glyph g{num(fl, "x"), num(fl, "y"), num(fl, "width"), num(fl, "height"),
                    num(fl, "xoffset"), num(fl, "yoffset"), num(fl, "xadvance"), num(fl, "page")};
            f->glyphs_[static_cast<uint32_t>(num(fl, "id"))] = g;
        } else if (tag == "kerning") {
            // Packs the ordered pair as kerning() does, first in the high half. Going through
            // uint32_t stops a negative second from sign-extending over first.
            uint64_t k = uint64_t(uint32_t(num(fl, "first"))) << 32 | uint32_t(num(fl, "second"));
            f->kernings_[k] = num(fl, "amount");
        }
    }
    if (f->pages_.empty() || f->glyphs_.empty() || f->lineHeight_ <= 0) return nullptr;
    return f;
}

const BMFont::Glyph* BMFont::glyph(uint32_t cp) const {
    auto it = glyphs_.find(cp);
    return it == glyphs_.end() ? nullptr : &it->second;
}

int BMFont::kerning(uint32_t first, uint32_t second) const {
    auto it = kernings_.find(uint64_t(first) << 32 | second);
    return it == kernings_.end() ? 0 : it->second;
}

Texture2D* BMFont::page(int i) const {
    return i >= 0 && i < static_cast<int>(pages_.size()) ? pages_[i].get() : nullptr;
}

}  // namespace eng

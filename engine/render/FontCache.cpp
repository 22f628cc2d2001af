// FontCache.cpp: SDL_ttf set-up, open fonts and the font map.
#include "engine/render/FontCache.h"

#include <SDL_ttf.h>
#include <rapidjson/document.h>
#include <sys/stat.h>

#include "engine/services/FileUtils.h"

namespace eng {

namespace {
// Turns font names into file paths and opens those files through SDL_ttf, with one shared State
// holding the open fonts, the name map and an optional recorder. A name goes through resolve(),
// which reads the JSON map when first needed, and the path it gives goes to get(), which keeps one
// entry per path, size, weight and outline. listed() builds such requests from a JSON file, and
// warm() passes one to get() before measuring with it. State has no lock, so calls have to come
// from one thread at a time.
struct State {
    std::map<std::tuple<std::string, int, bool, int>, TTF_Font*> fonts;
    bool mapLoaded = false;
    std::map<std::string, std::string> map;
    std::vector<FontCache::Use>* recorder = nullptr;
};
State& state() {
    static State s;
    return s;
}

void loadMap() {
    State& s = state();
    if (s.mapLoaded) return;
    // Set before the file is read, so a missing or malformed map counts as loaded and is not read
    // again until reset().
    s.mapLoaded = true;
    std::string text = FileUtils::getInstance()->getStringFromFile("fonts/fontmap.json");
    if (text.empty()) return;
    rapidjson::Document doc;
    doc.Parse<rapidjson::kParseIterativeFlag>(text.c_str(), text.size());
    if (doc.HasParseError() || !doc.IsObject()) return;
    const rapidjson::Value* fonts = &doc;
    // Without an object under "fonts", the root object itself is taken as the map.
    if (doc.HasMember("fonts") && doc["fonts"].IsObject()) fonts = &doc["fonts"];
    for (auto it = fonts->MemberBegin(); it != fonts->MemberEnd(); ++it)
        if (it->value.IsString()) s.map[it->name.GetString()] = it->value.GetString();
}

bool fileExists(const std::string& p) {
    struct stat st;
    return stat(p.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}
}  // namespace

std::string FontCache::resolve(const std::string& name) {
    if (name.empty()) return {};
    loadMap();
    FileUtils* fu = FileUtils::getInstance();
    auto it = state().map.find(name);
    if (it != state().map.end()) {
        // A mapped absolute path must be an existing regular file to be returned as it is. A
        // mapping that leads nowhere is not final: the name itself is tried next.
        if (!it->second.empty() && it->second[0] == '/' && fileExists(it->second)) return it->second;
        std::string p = fu->fullPathForFilename(it->second);
        if (!p.empty()) return p;
    }
    std::string p = fu->fullPathForFilename(name);
    if (!p.empty()) return p;
    if (name[0] == '/' && fileExists(name)) return name;
    return {};
}

TTF_Font* FontCache::get(const std::string& path, int pixelSize, bool bold, int outline) {
    if (path.empty() || pixelSize <= 0) return nullptr;
    if (!TTF_WasInit() && TTF_Init() != 0) return nullptr;
    auto key = std::make_tuple(path, pixelSize, bold, outline);
    State& s = state();
    // Noted before the cache lookup, so repeated requests and fonts that fail to open are recorded
    // too.
    if (s.recorder) s.recorder->push_back({path, pixelSize, bold, outline});
    auto it = s.fonts.find(key);
    if (it != s.fonts.end()) return it->second;
    TTF_Font* f = TTF_OpenFont(path.c_str(), pixelSize);
    if (f) {
        if (bold) TTF_SetFontStyle(f, TTF_STYLE_BOLD);
        if (outline > 0) TTF_SetFontOutline(f, outline);
        TTF_SetFontKerning(f, 1);
    }
    // A null is stored as well, so a file that failed to open is not tried again for the same key.
    s.fonts[key] = f;
    return f;
}

void FontCache::record(std::vector<Use>* into) { state().recorder = into; }

std::vector<FontCache::Use> FontCache::listed(const std::string& file) {
    std::vector<Use> out;
    std::string text = FileUtils::getInstance()->getStringFromFile(file);
    if (text.empty()) return out;
    rapidjson::Document doc;
    doc.Parse<rapidjson::kParseIterativeFlag>(text.c_str(), text.size());
    if (doc.HasParseError() || !doc.IsObject() || !doc.HasMember("fonts") || !doc["fonts"].IsArray()) return out;
    for (const rapidjson::Value& f : doc["fonts"].GetArray()) {
        if (!f.IsObject() || !f.HasMember("font") || !f["font"].IsString() || !f.HasMember("sizes") || !f["sizes"].IsArray())
            continue;
        const std::string path = resolve(f["font"].GetString());
        if (path.empty()) continue;
        const bool bold = f.HasMember("bold") && f["bold"].IsBool() && f["bold"].GetBool();
        const int outline = f.HasMember("outline") && f["outline"].IsInt() ? f["outline"].GetInt() : 0;
        // Each valid size becomes its own entry: sizes [12, 0, 24] give two uses, as 0 is outside
        // 1 to 1024.
        for (const rapidjson::Value& size : f["sizes"].GetArray())
            if (size.IsInt() && size.GetInt() > 0 && size.GetInt() <= 1024) out.push_back({path, size.GetInt(), bold, outline});
    }
    return out;
}

void FontCache::warm(const Use& use) {
    static const char* const kPrintable =
        " !\"#$%&'()*+,-./0123456789:;<=>?@ABCDEFGHIJKLMNOPQRSTUVWXYZ[\\]^_`abcdefghijklmnopqrstuvwxyz{|}~";
    TTF_Font* f = get(use.path, use.pixelSize, use.bold, use.outline);
    int w = 0, h = 0;
    if (f) TTF_SizeUTF8(f, kPrintable, &w, &h);
}

void FontCache::reset() {
    // Only the name map is dropped. Open fonts stay cached, so pointers handed out by get() remain
    // valid.
    state().mapLoaded = false;
    state().map.clear();
}

}  // namespace eng

// SpriteFrameCache.cpp: reads "frames" and "metadata" of an atlas plist into sprite frames.
#include "engine/services/MissingAssets.h"
#include "engine/render/SpriteFrameCache.h"

#include <algorithm>
#include <cstdio>

#include "engine/render/TextureCache.h"
#include "engine/services/FileUtils.h"
#include "engine/services/Plist.h"

namespace eng {

SpriteFrameCache* SpriteFrameCache::getInstance() {
    static SpriteFrameCache cache;
    return &cache;
}

// The text is parsed here to find the image, then again by addSpriteFramesWithData, which fills
// the maps. The resolved full path is the key, so different spellings that resolve alike count as
// one sheet.
bool SpriteFrameCache::addSpriteFramesWithFile(const std::string& plist, const std::string& textureFile) {
    std::string full = FileUtils::getInstance()->fullPathForFilename(plist);
    if (full.empty()) {
        MissingAssets::note("sprite sheet", plist);
        return false;
    }
    // A sheet already listed is not read again and textureFile is ignored;
    // removeSpriteFramesFromFile clears the entry so the next call reads it afresh.
    if (byFile_.count(full)) return true;
    std::string xml = FileUtils::getInstance()->getStringFromFile(full);
    PlistValue root = Plist::parse(xml);
    if (!root.isDict()) {
        MissingAssets::note("sprite sheet", plist);
        return false;
    }
    std::string tex = textureFile;
    if (tex.empty()) {
        tex = root["metadata"]["textureFileName"].asString();
        size_t slash = full.rfind('/');
        // "art/ui.plist" with "ui.png" gives "art/ui.png". A textureFile passed by the caller is
        // used as given.
        if (!tex.empty() && slash != std::string::npos) tex = full.substr(0, slash + 1) + tex;
    }
    Texture2D* texture = TextureCache::getInstance()->addImage(tex);
    if (!texture) {
        MissingAssets::note("sprite sheet image", tex.empty() ? plist : tex);
        return false;
    }
    return addSpriteFramesWithData(xml, texture, full);
}

bool SpriteFrameCache::addSpriteFramesWithData(const std::string& plistXml, Texture2D* texture,
                                               const std::string& sourceKey) {
    if (!texture) return false;
    PlistValue root = Plist::parse(plistXml);
    const PlistValue& frames = root["frames"];
    if (!frames.isDict()) return false;
    // Made only once "frames" proves to be a dictionary, so a malformed atlas is not listed as
    // loaded.
    auto& names = byFile_[sourceKey];
    std::vector<Rect> regions;
    for (const auto& [name, f] : frames.dict()) {
        float x, y, w, h;
        // An entry without a readable rectangle is skipped; the rest still load and the call still
        // returns true.
        if (!parsePlistRect(f["frame"].asString(), x, y, w, h)) continue;
        // A turned frame with w 30 and h 50 takes up 50 by 30 pixels in the sheet.
        bool rotated = f["rotated"].asBool(false);
        float ox = 0, oy = 0, sw = 0, sh = 0;
        parsePlistPoint(f["offset"].asString(), ox, oy);
        parsePlistPoint(f["sourceSize"].asString(), sw, sh);
        // "frame" gives the image's own width and height; stored turned, they swap.
        Rect stored = rotated ? Rect(x, y, h, w) : Rect(x, y, w, h);
        Ptr<SpriteFrame> frame = SpriteFrame::create(texture, stored, rotated, Vec2(ox, oy), Size(sw, sh));
        if (!frame) continue;
        // Atlases say which frames are opaque; older ones are looked at once here.
        const PlistValue& opaque = f["opaque"];
        // A flag in the atlas wins, even when false. The scan needs pixels in memory: without
        // them, only a wholly opaque texture gives true.
        frame->setOpaque(!opaque.isNull() ? opaque.asBool(false) : texture->isRegionOpaque(stored));
        frame->setInvisible(f["invisible"].asBool(false));
        frame->setName(name);
        frames_[name] = frame;
        names.insert(name);
        // setRegions gets the whole list after the loop because a cut must clear every frame. It
        // ignores the list once the texture has uploads.
        regions.push_back(stored);
    }
    // A large sheet is uploaded in bands cut between its frames.
    texture->setRegions(regions);
    return true;
}

// The name is not entered in byFile_, so removing a sheet leaves this frame alone unless that
// sheet lists the same name.
void SpriteFrameCache::addSpriteFrame(SpriteFrame* frame, const std::string& name) {
    if (!frame) return;
    frame->setName(name);
    frames_[name] = frame;
}

bool SpriteFrameCache::isSpriteFramesWithFileLoaded(const std::string& plist) const {
    std::string full = FileUtils::getInstance()->fullPathForFilename(plist);
    return !full.empty() && byFile_.count(full);
}

// The pointer is borrowed: take a reference to keep the frame past its removal from the cache.
SpriteFrame* SpriteFrameCache::getSpriteFrameByName(const std::string& name) const {
    auto it = frames_.find(name);
    return it == frames_.end() ? nullptr : it->second.get();
}

void SpriteFrameCache::removeSpriteFrameByName(const std::string& name) { frames_.erase(name); }

void SpriteFrameCache::removeSpriteFramesFromFile(const std::string& plist) {
    std::string full = FileUtils::getInstance()->fullPathForFilename(plist);
    // An unresolved name is tried as it stands, which finds sheets registered under a custom
    // sourceKey.
    auto it = byFile_.find(full.empty() ? plist : full);
    if (it == byFile_.end()) return;
    for (const auto& n : it->second) frames_.erase(n);
    byFile_.erase(it);
}

void SpriteFrameCache::removeSpriteFrames() {
    frames_.clear();
    byFile_.clear();
}

void SpriteFrameCache::removeUnusedSpriteFrames() {
    for (auto it = frames_.begin(); it != frames_.end();) {
        // The one reference is the map's own. erase returns the next iterator, so the loop steps
        // only when nothing was erased.
        if (it->second->getReferenceCount() == 1) it = frames_.erase(it);
        else ++it;
    }
}

std::vector<std::string> SpriteFrameCache::getSpriteFrameNames() const {
    std::vector<std::string> out;
    for (auto& [n, f] : frames_) out.push_back(n);
    return out;
}

// Duplicates are judged by pointer, so two names for one frame yield it once.
std::vector<const SpriteFrame*> SpriteFrameCache::framesNamed(const std::vector<std::string>& names) const {
    std::vector<const SpriteFrame*> out;
    for (const std::string& n : names)
        if (const SpriteFrame* f = getSpriteFrameByName(n))
            if (std::find(out.begin(), out.end(), f) == out.end()) out.push_back(f);
    return out;
}

void SpriteFrameCache::appendRun(std::vector<std::string>& names, const char* pattern, int first, int last) {
    for (int i = first; i <= last; ++i) {
        char name[96];
        // The pattern must take exactly one int: "run_%02d.png" over 1 to 3 gives run_01.png to
        // run_03.png. Names are cut at 95 characters.
        std::snprintf(name, sizeof name, pattern, i);
        names.emplace_back(name);
    }
}

}  // namespace eng

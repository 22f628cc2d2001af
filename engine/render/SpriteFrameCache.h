// SpriteFrameCache.h: sprite frames by name, read from our atlas .plist files.
#pragma once
#include <map>
#include <set>
#include <string>
#include <vector>

#include "engine/render/SpriteFrame.h"

namespace eng {

class SpriteFrameCache {
public:
    static SpriteFrameCache* getInstance();

    // Reads the atlas; textureFile (or, when empty, the atlas's metadata textureFileName next
    // to the plist) is loaded through the texture cache. False when either is unreadable.
    bool addSpriteFramesWithFile(const std::string& plist, const std::string& textureFile = "");
    // The same from the text of an atlas, with a texture at hand.
    bool addSpriteFramesWithData(const std::string& plistXml, Texture2D* texture,
                                 const std::string& sourceKey = "");
    void addSpriteFrame(SpriteFrame* frame, const std::string& name);
    bool isSpriteFramesWithFileLoaded(const std::string& plist) const;

    SpriteFrame* getSpriteFrameByName(const std::string& name) const;
    void removeSpriteFrameByName(const std::string& name);
    void removeSpriteFramesFromFile(const std::string& plist);
    void removeSpriteFrames();
    // Drops frames that nothing but the cache holds.
    void removeUnusedSpriteFrames();
    std::vector<std::string> getSpriteFrameNames() const;
    // The frames of these names the cache has, each once, in order.
    std::vector<const SpriteFrame*> framesNamed(const std::vector<std::string>& names) const;
    // Appends the names of a run of frames: pattern % i for i in [first, last].
    static void appendRun(std::vector<std::string>& names, const char* pattern, int first, int last);

private:
    SpriteFrameCache() = default;
    std::map<std::string, Ptr<SpriteFrame>> frames_;
    std::map<std::string, std::set<std::string>> byFile_;
};

}  // namespace eng

// MenuArt.cpp: icons, labels, frame animations and dialog taps for the menus.
#include "menus/MenuArt.h"

#include <cstdio>

#include "app/ModalDialog.h"
#include "app/MpbGame.h"
#include "content/PuzzleHelper.h"
#include "content/RemoteCategoryHelper.h"
#include "engine/core/Director.h"
#include "engine/core/EventDispatcher.h"
#include "engine/core/EventListenerTouchOneByOne.h"
#include "engine/core/Touch.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/services/FileUtils.h"

namespace menu_art {

// Builds the nodes the menus are put together from, and falls back to plainer art or an empty
// sprite where a file or frame is missing. A remote category's icon is looked for in the download
// folder and otherwise becomes the default frame, while a packaged one is looked up in the frame
// cache. Callers must apply fileScale to the icon themselves.
eng::Ptr<eng::Sprite> categoryIcon(const std::string& id, float& fileScale) {
    PuzzleHelper* ph = PuzzleHelper::getInstance();
    const std::string name = ph->getCategoryIcon(id);
    fileScale = 1.0f;
    if (ph->isCategoryRemote(id)) {
        const std::string base = RemoteCategoryHelper::getInstance()->getWritePath();
        eng::FileUtils* fu = eng::FileUtils::getInstance();
        for (const std::string& f : {base + "iconpack_webp/" + name + ".webp", base + "iconpack/" + name + ".png"}) {
            // A name that fails the path check skips both candidates before the disk is asked,
            // which leaves the default icon.
            if (!PuzzleHelper::isSafePathPart(name) || !fu->isFileExist(f)) continue;
            if (auto s = eng::Sprite::create(f)) {
                // Without the HD set a file 200 wide is meant to be drawn 100 wide.
                fileScale = MpbGame::getInstance()->getHD() ? 1.0f : 0.5f;
                return s;
            }
        }
        return sprite("category-default.png");
    }
    if (eng::SpriteFrameCache::getInstance()->getSpriteFrameByName("category-" + name + ".png"))
        return sprite("category-" + name + ".png");
    return sprite("category-default.png");
}

eng::Ptr<MpbLabel> label(const std::string& text, float size, const eng::Color3B& color, int type) {
    eng::Ptr<MpbLabel> l = MpbLabel::create(text, size, type);
    if (l) l->setColor(color);
    return l;
}

eng::Ptr<eng::Label> ttf(const std::string& text, const std::string& font, float size, const eng::Color3B& color) {
    eng::Ptr<eng::Label> l = eng::Label::createWithTTF(text, font, size);
    // The second try uses the menus' usual font; if that fails too the result is null, so callers
    // have to test it.
    if (!l) l = eng::Label::createWithTTF(text, MpbLabel::kTTFFile, size);
    if (l) l->setColor(color);
    return l;
}

eng::Animate* frames(const char* fmt, int first, int last, float delay, const char* extra) {
    eng::Ptr<eng::Animation> anim = eng::Animation::create();
    eng::SpriteFrameCache* cache = eng::SpriteFrameCache::getInstance();
    char name[96];
    for (int i = first; i <= last; ++i) {
        std::snprintf(name, sizeof name, fmt, i);
        // Missing frames are skipped: 1 to 5 with frame 3 absent gives four frames and a shorter
        // animation. The extra frame comes last.
        if (eng::SpriteFrame* f = cache->getSpriteFrameByName(name)) anim->addFrame(f);
    }
    if (extra)
        if (eng::SpriteFrame* f = cache->getSpriteFrameByName(extra)) anim->addFrame(f);
    anim->setDelayPerUnit(delay);
    return eng::Animate::create(anim.get());
}

eng::Ptr<eng::Sprite> sprite(const std::string& frame) {
    eng::Ptr<eng::Sprite> s = eng::Sprite::createWithSpriteFrameName(frame);
    return s ? s : eng::Sprite::create();
}

// Ties the listener to the node and captures both pointers raw, so the dialog has to live as long
// as the node.
void addDialogTap(ModalDialog* dialog, eng::Node* node, std::function<void()> onTap) {
    if (!node) return;
    auto l = eng::EventListenerTouchOneByOne::create();
    l->setSwallowTouches(true);
    l->onTouchBegan = [dialog, node](eng::Touch* t, eng::Event*) {
        return dialog->isVisible() && node->isVisible() && touchInsideNode(node, t->getLocation());
    };
    l->onTouchEnded = [dialog, node, onTap](eng::Touch* t, eng::Event*) {
        // The dialog may have closed while the finger was down, so its visibility is tested again,
        // and a release outside the node does nothing.
        if (dialog->isVisible() && touchInsideNode(node, t->getLocation()) && onTap) onTap();
    };
    eng::Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(l, node);
}

}  // namespace menu_art

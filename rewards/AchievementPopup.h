// AchievementPopup.h: the banner that rises from the bottom edge to announce one unlocked
// achievement, with its icon, its text and its reward flying into the coin counter.
#pragma once
#include <functional>
#include <string>

#include "engine/core/Layer.h"
#include "engine/nodes/LayerColor.h"
#include "engine/nodes/Sprite.h"

class MpbLabel;
namespace eng {
class Touch;
class Event;
}  // namespace eng

class AchievementPopup : public eng::Layer {
public:
    static constexpr uint8_t kDimOpacity = 170;
    static constexpr int kCoins = 7;

    static eng::Ptr<AchievementPopup> create();
    const char* getClassName() const override { return "AchievementPopup"; }
    bool init() override;
    void initOptions();
    void addEvents();

    // Announces a pending id (ignored while the popup is up, or for an id that is not pending
    // any more): commits it, which pays the reward, then shows the animation.
    void show(const std::string& id);
    void hide();
    bool onPopupTouchEvent(eng::Touch* touch, eng::Event* event);
    bool isVisible() const { return visible_; }

    // Runs half a second after the popup has closed, before the next pending id is shown.
    void setClosedCallback(std::function<void()> cb) { closed_ = std::move(cb); }

    const std::string& getAchievementId() const { return id_; }
    eng::LayerColor* getDim() const { return dim_.get(); }
    eng::Sprite* getPanel() const { return panel_.get(); }
    eng::Sprite* getCloseArea() const { return closeArea_.get(); }
    // The coins shown by the counter while coins fly (the old balance plus the landed parts).
    int getShownCoins() const { return shownCoins_; }

protected:
    AchievementPopup() = default;
    void flyCoins(int reward, int oldBalance);
    void coinLanded(int part);
    eng::Node* coinCounter() const;

    std::string id_;
    bool visible_ = false;
    int shownCoins_ = 0;
    int paid_ = 0;
    eng::Size visibleSize_;
    eng::Ptr<eng::LayerColor> dim_;
    eng::Ptr<eng::Sprite> panel_;
    eng::Ptr<eng::Sprite> closeArea_;
    eng::Ptr<MpbLabel> description_;
    eng::Ptr<MpbLabel> reward_;
    std::function<void()> closed_;
};

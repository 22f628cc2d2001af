// SlideMenu.h: the side menu that slides in from the right; reports its entries by code.
#pragma once
#include <functional>
#include <vector>

#include "engine/core/Layer.h"
#include "engine/nodes/LayerColor.h"

class SlideMenu : public eng::Layer {
public:
    enum EventType {
        SOUND = 0, FB = 1, HOME = 2, SHARE = 3, ACHIEVEMENTS = 4, LIKE = 5, SUPPORT = 6,
        MORE_APPS = 7, TWITTER = 8, RATE = 9, PRIVACY = 10, DATA_SETTINGS = 11,
    };
    static constexpr float kSlideTime = 0.2f;

    static eng::Ptr<SlideMenu> create();
    bool init() override;
    const char* getClassName() const override { return "SlideMenu"; }
    void onEnter() override;

    void registerCallback(std::function<void(EventType)> cb) { callback_ = std::move(cb); }
    // A disabled menu ignores touches and the back key; visible is the node's visibility.
    void setEnabled(bool enabled, bool visible);
    bool isEnabled() const { return enabled_; }
    // Open (or opening/closing): the menu's own flag, not the node's visibility.
    bool isVisible() const { return open_; }
    bool isAnimating() const { return animating_; }

    void showSlideMenu(bool withSound);
    void hideSlideMenu(bool withSound);

protected:
    SlideMenu() = default;
    void addEntry(const char* title, EventType code, int row);
    void choose(EventType code);

    eng::Ptr<eng::LayerColor> dim_;
    eng::Ptr<eng::LayerColor> panel_;
    eng::Ptr<eng::Node> button_;
    struct Entry {
        eng::Node* node;
        EventType code;
    };
    std::vector<Entry> entries_;
    std::function<void(EventType)> callback_;
    float barHeight_ = 100;
    bool open_ = false, animating_ = false, enabled_ = true;
};

// SlideMenu.h: the side menu that slides in from the right; handles sound, login and share
// itself and reports the other entries to the scene base by code.
#pragma once
#include <functional>
#include <vector>

#include "engine/core/Layer.h"
#include "engine/nodes/LayerColor.h"
#include "engine/nodes/Sprite.h"

class MpbLabel;
namespace eng {
class Touch;
class Event;
}  // namespace eng

// Sizes of the menu for a screen: header height, header fraction and row height.
struct SlideMenuMetrics {
    float headerHeight;
    float headerFraction;
    float rowHeight;
};
SlideMenuMetrics slideMenuMetrics(int screenType, bool tall, float visibleHeight);

class SlideMenu : public eng::Layer {
public:
    enum EventType {
        SOUND = 0, FB = 1, HOME = 2, SHARE = 3, ACHIEVEMENTS = 4, LIKE = 5, SUPPORT = 6,
        MORE_APPS = 7, TWITTER = 8, RATE = 9, PRIVACY = 10, DATA_SETTINGS = 11,
    };
    // Row tags (the row's entry code) of the entries the menu acts on itself.
    static constexpr int kRowLogin = 5, kRowSound = 8, kRowShare = 10;
    // The credits row: not an entry the scene base hears about.
    static constexpr int kRowCredits = 12;
    static constexpr int kButtonTag = 0, kDimTag = 111, kHeaderTag = 100;
    static constexpr float kPanelWidth = 386;
    static constexpr float kSlideDistance = 358;
    // Touches on the dimming layer close the menu only left of the panel.
    static constexpr float kCloseEdge = 640 - kSlideDistance;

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

    void showSlideMenu();
    // The open sound plays either way; kept for callers that name it.
    void showSlideMenu(bool) { showSlideMenu(); }
    void hideSlideMenu(bool withSound);
    void toggleSound();
    void updateFBLoginStatus();

    bool onTouchBegan(eng::Touch* touch, eng::Event* event);
    void onTouchSlideMenuItems(eng::Touch* touch, eng::Event* event);
    void onKeyReleased(int keyCode);

    // Entry codes of the rows, top to bottom.
    std::vector<int> rowCodes() const;
    eng::Node* getRow(int code) const;
    eng::Node* getPanel() const { return panel_.get(); }
    eng::Node* getMenuButton() const { return button_.get(); }

protected:
    SlideMenu() = default;
    struct Row {
        int code;
        eng::Ptr<eng::Node> node;
        eng::Ptr<MpbLabel> label;
        eng::Ptr<eng::Sprite> icon;
        float labelX;
    };
    void addRow(int code, const char* title, const char* icon);
    Row* rowFor(eng::Node* node);
    void setPressed(eng::Node* node, bool pressed);
    void act(eng::Node* node);
    void sendAfterDelay(int code);

    eng::Ptr<eng::Node> button_;
    std::vector<eng::Ptr<eng::Sprite>> buttonBars_;
    eng::Ptr<eng::LayerColor> dim_;
    eng::Ptr<eng::LayerColor> panel_;
    eng::Ptr<eng::Sprite> shadow_;
    eng::Ptr<eng::LayerColor> header_;
    std::vector<eng::Ptr<eng::Sprite>> headerBars_;
    eng::Ptr<MpbLabel> closeLabel_;
    std::vector<Row> rows_;
    std::function<void(EventType)> callback_;
    SlideMenuMetrics metrics_{100, 0.5f, 70};
    float visibleHeight_ = 0;
    int touchedTag_ = -1;
    float lastTouchX_ = 0;
    bool open_ = false, animating_ = false, enabled_ = true;
};

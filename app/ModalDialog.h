// ModalDialog.h: the reusable modal dialog: dimming layer, nine-slice panel, touch-catcher,
// close sprite, buttons, and the common show/hide animation, sounds and touch rules.
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "engine/core/Layer.h"
#include "engine/nodes/LayerColor.h"
#include "engine/nodes/Scale9Sprite.h"
#include "engine/nodes/Sprite.h"

class MpbGame;
namespace eng {
class Touch;
class Event;
class EventListenerTouchOneByOne;
}  // namespace eng

class ModalDialog : public eng::Layer {
public:
    static constexpr uint8_t kDimOpacity = 188;
    static constexpr const char* kOpenSound = "sounds/CrossWord_Popup_Open.mp3";
    static constexpr const char* kCloseSound = "sounds/CrossWord_Popup_Close.mp3";

    const char* getClassName() const override { return "ModalDialog"; }

    // Animated: the panel pops in and the scene dims, with the open sound; otherwise both are
    // set at once. Either way the dialog counts as visible.
    virtual void show(bool animated);
    virtual void hide();
    // The common hide with another sound in place of the close sound.
    void hideWithSound(const char* sound);
    // The dialog's own visible flag (the node itself stays on stage while hidden).
    bool isVisible() const { return shown_; }

    eng::LayerColor* getDimLayer() const { return dim_.get(); }
    eng::Scale9Sprite* getPanel() const { return panel_.get(); }
    eng::Sprite* getTouchCatcher() const { return catcher_.get(); }
    eng::Sprite* getCloseSprite() const { return close_.get(); }
    float getDialogScale() const { return dialogScale_; }
    const eng::Size& getPanelSize() const { return panelSize_; }

    // A button that hides the dialog and, after delay seconds, runs action (none: it only
    // dismisses). The node is placed and added to the panel by the caller or here when
    // addToPanel is true.
    void addButton(eng::Node* button, std::function<void()> action = nullptr, float delay = 0.15f,
                   bool addToPanel = true);

protected:
    ModalDialog() = default;
    // Builds the form with a panel of the given preferred size (design units).
    bool initDialog(const eng::Size& panelSize);
    // A tap on the touch-catcher: nothing by default.
    virtual void onPanelTapped() {}

    MpbGame* game_ = nullptr;
    eng::Size visibleSize_;
    float dialogScale_ = 1.0f;
    eng::Size panelSize_;
    eng::Ptr<eng::LayerColor> dim_;
    eng::Ptr<eng::Scale9Sprite> panel_;
    eng::Ptr<eng::Sprite> catcher_;
    eng::Ptr<eng::Sprite> close_;

private:
    struct Target {
        eng::Node* node;
        std::function<void()> action;
        float delay;
        bool dismisses;
    };
    void attach(eng::Node* node, std::function<void()> action, float delay, bool dismisses);
    bool touchBegan(eng::Touch* t, eng::Event* e);
    void touchEnded(eng::Touch* t, eng::Event* e);
    const Target* targetFor(eng::Node* n) const;

    bool shown_ = false;
    std::vector<Target> targets_;
};

// True when a point in world space lies inside the node's own content rectangle.
bool touchInsideNode(eng::Node* node, eng::Vec2 world);

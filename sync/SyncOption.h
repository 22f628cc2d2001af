// SyncOption.h: the save conflict dialog: the server's progress ("Existing") beside this
// device's ("New"), a native confirmation, then the chosen restore or upload.
#pragma once
#include <string>

#include "engine/core/Layer.h"
#include "engine/nodes/LayerColor.h"
#include "engine/nodes/Scale9Sprite.h"
#include "engine/nodes/Sprite.h"

// Presents a choice between two saved states and carries it through to a finished upload or
// restore. The pending side lives in choice_ while a confirmation is outstanding; the callback
// receives the answer as an event, and startWorking then takes the chosen side as its argument. An
// upload reports back through uploadFinished with a success flag.
class MpbGame;
class MpbLabel;
namespace eng {
class Touch;
class Event;
class EventCustom;
class EventListenerCustom;
}  // namespace eng

class SyncOption : public eng::Layer {
public:
    static constexpr float kWidth = 598, kHeight = 750;
    static constexpr const char* kMessage =
        "You have existing progress\nsaved! Please choose which\nyou would like to keep.";
    static constexpr const char* kFailedMessage = "Could not reach the server.\nPlease choose again.";
    // NONE is zero and the starting value of choice_, so getPendingChoice reads 0 until a side is
    // picked.
    enum Choice { NONE = 0, NEW = 1, EXISTING = 2 };

    static eng::Ptr<SyncOption> createDialog();
    const char* getClassName() const override { return "SyncOption"; }

    void show();
    void hide();
    bool isVisible() const { return visible_; }
    int getPendingChoice() const { return choice_; }
    // The scale the body settles at on a screen type.
    static float scaleFor(int screenType);

    void onEnter() override;
    void onExit() override;
    void onDialogTouchEvent(eng::Touch* touch, eng::Event* event);
    void confirmActionCallback(eng::EventCustom* event);

private:
    // Private, so outside code gets an instance through createDialog, which hands it over in an
    // eng::Ptr.
    SyncOption() = default;
    bool initOptions();
    void buildPanels();
    void addEvents();
    void startWorking(Choice choice);
    void uploadFinished(bool ok);

    MpbGame* game_ = nullptr;
    float visibleHeight_ = 0;
    bool visible_ = false;
    Choice choice_ = NONE;
    bool working_ = false;
    eng::Ptr<eng::LayerColor> backdrop_;
    eng::Ptr<eng::Scale9Sprite> body_;
    eng::Ptr<eng::Sprite> inner_;
    eng::Ptr<MpbLabel> message_;
    eng::Ptr<eng::Scale9Sprite> frameExisting_, frameNew_;
    eng::Ptr<eng::Node> buttonExisting_, buttonNew_;
    // A plain pointer, unlike the eng::Ptr nodes above: this member does not keep the listener
    // alive.
    eng::EventListenerCustom* confirmListener_ = nullptr;
};

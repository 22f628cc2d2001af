// Hint.h: the hint dialog the grid scene opens for the question screen: pay by coins or video.
#pragma once
#include <functional>

#include "app/ModalDialog.h"
#include "app/MpbLabel.h"

class Hint : public ModalDialog {
public:
    enum Type { EXPOSE_LETTER = 0, REMOVE_LETTERS = 1, SOLVE_IT = 2 };
    enum EventType { EVENT_CLOSE = 0, EVENT_VIDEO = 1, EVENT_COINS = 2 };
    using CoinsCallback = std::function<void(Type)>;

    static eng::Ptr<Hint> createDialog();
    const char* getClassName() const override { return "Hint"; }

    bool initOptions();
    void addEvents();
    void setCoinsCallback(CoinsCallback cb) { coinsCallback_ = std::move(cb); }

    // videoAllowed: the grid found a video for this kind; it is offered only when the game also
    // allows videos at all.
    void show(Type type, bool videoAllowed);
    void arrangeItems(bool withVideo);
    void hide() override { hide(EVENT_CLOSE); }
    // The choice is bound to the kind shown when it was tapped; until it has run, further
    // touches anywhere are taken and ignored (a quick double tap pays once).
    void hide(EventType event);
    void buttonEvent(EventType event) { buttonEvent(event, type_); }
    void buttonEvent(EventType event, Type type);
    // Showing, or closing with a choice still to run.
    bool isBusy() const { return isVisible() || pending_; }

    Type getType() const { return type_; }
    bool isVideoShown() const { return videoShown_; }
    // The dialog's nodes, by role (tests and automation tap them).
    eng::Node* getVideoButton() const { return videoButton_.get(); }
    eng::Node* getCoinsButton() const { return coinsButton_.get(); }
    MpbLabel* getTitle() const { return title_.get(); }
    MpbLabel* getCostLabel() const { return cost_.get(); }

    static float dialogScaleForScreen(int screenType);

protected:
    Hint() = default;
    bool onItemTouchBegan(eng::Node* node, eng::Touch* t);
    void onDialogTouchEvent(eng::Node* node, eng::Touch* t);

    Type type_ = EXPOSE_LETTER;
    bool videoShown_ = false;
    bool pending_ = false;
    CoinsCallback coinsCallback_;
    eng::Ptr<MpbLabel> title_;
    eng::Ptr<eng::Scale9Sprite> leftPanel_, rightPanel_;
    eng::Ptr<MpbLabel> watchLabel_, cost_;
    eng::Ptr<eng::Sprite> videoIcon_, coinIcon_;
    eng::Ptr<eng::Sprite> videoButton_, coinsButton_;
};

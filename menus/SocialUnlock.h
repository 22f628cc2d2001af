// SocialUnlock.h: the dialog that explains the "social" category opens with a social login.
#pragma once
#include "app/ModalDialog.h"

// Modal dialog whose two buttons both close it, with the event passed to hide deciding whether a
// login follows.
class SocialUnlock : public ModalDialog {
public:
    enum class EventType { LOGIN, CLOSE };
    static constexpr float kWidth = 636, kHeight = 813;

    static eng::Ptr<SocialUnlock> createDialog();
    const char* getClassName() const override { return "SocialUnlock"; }
    void show();
    void hide(EventType event);
    // Closing through the base interface counts as CLOSE, so it doesn't start a login.
    void hide() override { hide(EventType::CLOSE); }
    void buttonEvent(EventType event);

    eng::Node* getLoginButton() const { return login_.get(); }
    eng::Node* getNoThanksButton() const { return noThanks_.get(); }

protected:
    SocialUnlock() = default;
    bool initOptions();
    void addEvents();

    eng::Ptr<eng::Node> login_;
    eng::Ptr<eng::Node> noThanks_;
};

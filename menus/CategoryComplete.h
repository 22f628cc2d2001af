// CategoryComplete.h: the congratulation dialog after the tenth level of a category.
#pragma once
#include "app/ModalDialog.h"

// A modal dialog whose two ways out are told apart by an event: the inherited hide() without
// arguments becomes CLOSE, while the button sends CONTINUE.
class CategoryComplete : public ModalDialog {
public:
    enum class EventType { CLOSE, CONTINUE };
    static constexpr float kWidth = 600, kHeight = 800;

    static eng::Ptr<CategoryComplete> createDialog();
    const char* getClassName() const override { return "CategoryComplete"; }
    void show(bool animated) override;
    void hide(EventType event);
    void hide() override { hide(EventType::CLOSE); }
    void buttonEvent(EventType event);
    static float scaleFor(int screenType);

    eng::Node* getContinueButton() const { return continue_.get(); }

protected:
    CategoryComplete() = default;
    bool initOptions();
    void addEvents();

    // Empty until initOptions has built the button, so getContinueButton gives null before that.
    eng::Ptr<eng::Node> continue_;
};

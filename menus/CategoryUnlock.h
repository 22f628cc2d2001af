// CategoryUnlock.h: the dialog that offers a locked category for coins; the owner unlocks.
#pragma once
#include <functional>
#include <string>

#include "app/ModalDialog.h"
#include "app/MpbLabel.h"

class CategoryUnlock : public ModalDialog {
public:
    enum class EventType { UNLOCK_WITH_COINS, NOT_ENOUGH_COINS, CLOSE };
    using Callback = std::function<void(EventType, const std::string&)>;
    static constexpr float kWidth = 636, kHeight = 920;

    static eng::Ptr<CategoryUnlock> createDialog(Callback cb);
    const char* getClassName() const override { return "CategoryUnlock"; }

    void show(const std::string& categoryId);
    void hide(EventType event);
    void hide() override { hide(EventType::CLOSE); }
    void loadIcon(const std::string& categoryId);
    void buttonEvent(EventType event);
    // The event a tap on the unlock button leads to for this coin balance and price.
    static EventType unlockDecision(int coins, int price);

    eng::Sprite* getIcon() const { return icon_.get(); }
    eng::Sprite* getUnlockButton() const { return button_.get(); }
    MpbLabel* getTitle() const { return title_.get(); }
    eng::Label* getDescription() const { return desc_.get(); }

protected:
    CategoryUnlock() = default;
    bool initOptions(Callback cb);
    void addEvents();

    Callback callback_;
    eng::Ptr<eng::Sprite> icon_;
    eng::Ptr<MpbLabel> title_;
    eng::Ptr<eng::Label> desc_;
    eng::Ptr<eng::Sprite> button_;
    eng::Ptr<MpbLabel> cost_;
};

// EnjoyCoins.h: the enjoy-coins dialog in the common modal form; reports how it was closed.
#pragma once
#include <functional>

#include "app/ModalDialog.h"

class EnjoyCoins : public ModalDialog {
public:
    // 0: closed after the coins were given (the scene refreshes its coin label).
    enum EventType { CLOSED = 0, CLAIMED = 1 };
    static eng::Ptr<EnjoyCoins> create();
    const char* getClassName() const override { return "EnjoyCoins"; }

    void registerCallback(std::function<void(EventType)> cb) { callback_ = std::move(cb); }
    void hide() override { hide(CLOSED); }
    // Hides and reports the event value to the registered callback.
    void hide(int eventValue);

protected:
    EnjoyCoins() = default;
    bool initContent();
    std::function<void(EventType)> callback_;
};

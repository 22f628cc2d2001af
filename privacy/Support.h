// Support.h: the support dialog: write to support (with the player's cohort and game id), or not.
#pragma once
#include "app/ModalDialog.h"

class Support : public ModalDialog {
public:
    static eng::Ptr<Support> createDialog();
    const char* getClassName() const override { return "Support"; }
    // What the send button hands the platform side.
    static std::string emailBody();

protected:
    Support() = default;
    bool initContent();
};

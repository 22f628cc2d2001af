// Support.h: the support dialog, in the common modal form (its own content comes with its screen).
#pragma once
#include "app/ModalDialog.h"

class Support : public ModalDialog {
public:
    static eng::Ptr<Support> createDialog();
    const char* getClassName() const override { return "Support"; }

protected:
    Support() = default;
    bool initContent();
};

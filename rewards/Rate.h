// Rate.h: the rate dialog, in the common modal form (its own content comes with its screen).
#pragma once
#include "app/ModalDialog.h"

class Rate : public ModalDialog {
public:
    static eng::Ptr<Rate> create();
    const char* getClassName() const override { return "Rate"; }

protected:
    Rate() = default;
    bool initContent();
};

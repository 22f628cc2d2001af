// CriticalUpdate.h: the critical update dialog, in the common modal form (its own content comes with its screen).
#pragma once
#include "app/ModalDialog.h"

class CriticalUpdate : public ModalDialog {
public:
    static eng::Ptr<CriticalUpdate> createDialog();
    const char* getClassName() const override { return "CriticalUpdate"; }

protected:
    CriticalUpdate() = default;
    bool initContent();
};

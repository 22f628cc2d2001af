// CriticalUpdate.h: the critical update prompt; "Update" leads to the release or store page.
#pragma once
#include "app/ModalDialog.h"

class CriticalUpdate : public ModalDialog {
public:
    static eng::Ptr<CriticalUpdate> createDialog();
    const char* getClassName() const override { return "CriticalUpdate"; }
    // Opens where "Update" leads; false when the link was refused.
    static bool openUpdatePage();

protected:
    CriticalUpdate() = default;
    bool initContent();
};

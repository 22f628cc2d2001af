// Rate.h: the rating dialog: "Love the Game?", and a button to the store's rating page.
#pragma once
#include "app/ModalDialog.h"

class Rate : public ModalDialog {
public:
    static eng::Ptr<Rate> create();
    static eng::Ptr<Rate> createDialog() { return create(); }
    const char* getClassName() const override { return "Rate"; }
    // "Rate the App": the platform side opens the rating page.
    void rateTheApp();

protected:
    Rate() = default;
    bool initContent();
};

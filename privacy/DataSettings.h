// DataSettings.h: the data settings dialog: ask for the player's data, or change the
// advertising consent.
#pragma once
#include "app/ModalDialog.h"

// 1 from a visible height of 1080 up, else in proportion, never below 0.75.
float dataSettingsScale(float visibleHeight);

class DataSettings : public ModalDialog {
public:
    static eng::Ptr<DataSettings> createDialog();
    static eng::Ptr<DataSettings> create() { return createDialog(); }
    const char* getClassName() const override { return "DataSettings"; }
    void handleClick(eng::Node* sender);

protected:
    DataSettings() = default;
    bool initContent();
    eng::Ptr<eng::Node> addActionButton(const char* name, const char* title, float heightFraction);
};

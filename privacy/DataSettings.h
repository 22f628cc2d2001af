// DataSettings.h: the data settings dialog, in the common modal form (its own content comes with its screen).
#pragma once
#include "app/ModalDialog.h"

class DataSettings : public ModalDialog {
public:
    static eng::Ptr<DataSettings> create();
    const char* getClassName() const override { return "DataSettings"; }

protected:
    DataSettings() = default;
    bool initContent();
};

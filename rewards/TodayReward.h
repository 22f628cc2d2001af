// TodayReward.h: today's reward dialog, in the common modal form (its own content comes with its screen).
#pragma once
#include "app/ModalDialog.h"

class TodayReward : public ModalDialog {
public:
    static eng::Ptr<TodayReward> create();
    const char* getClassName() const override { return "TodayReward"; }

protected:
    TodayReward() = default;
    bool initContent();
};

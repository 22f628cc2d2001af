// TodayReward.h: the "Today's Reward" dialog: the day's coin, the block of five day tiles with
// what each paid, and the roll button that opens the slot machine with the day's prizes.
#pragma once
#include "app/ModalDialog.h"

class TodayReward : public ModalDialog {
public:
    static eng::Ptr<TodayReward> create();
    static eng::Ptr<TodayReward> createDialog() { return create(); }
    const char* getClassName() const override { return "TodayReward"; }

    // Lays the dialog out for today's day number, then shows it.
    void show(bool animated) override;
    // The roll: the day is taken now and the slot machine records its win on that day.
    void roll();
    int getShownDay() const { return shownDay_; }

protected:
    TodayReward() = default;
    bool initContent();
    void layout(int day);

    int shownDay_ = 0;
    eng::Ptr<eng::Node> content_;
    eng::Ptr<eng::Sprite> rollButton_;
};

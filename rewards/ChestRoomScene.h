// ChestRoomScene.h: the chest room, pushed over the grid when a chest letter was won (a
// placeholder until its own screen arrives: it shows its title and the back key leaves it).
#pragma once
#include "app/TvrLayer.h"

class ChestRoomScene : public TvrLayer {
public:
    static constexpr int kSceneTag = 11;
    // fromDailyQuiz: opened after a daily quiz was completed rather than for a level's chest.
    static eng::Ptr<eng::Scene> createScene(bool fromDailyQuiz);
    static eng::Ptr<ChestRoomScene> create(bool fromDailyQuiz);
    const char* getClassName() const override { return "ChestRoomScene"; }

    bool isFromDailyQuiz() const { return fromDailyQuiz_; }
    void onBackButtonPressed() override;

protected:
    ChestRoomScene() = default;
    bool initWith(bool fromDailyQuiz);

    bool fromDailyQuiz_ = false;
};

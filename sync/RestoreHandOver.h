// RestoreHandOver.h: a scene that stands in for one frame between the scene a restore replaces
// and the new lobby, so that the outgoing scene's exit-saves land before the restored state is
// written.
#pragma once
#include <functional>

#include "engine/core/Scene.h"

class RestoreHandOver : public eng::Scene {
public:
    // then runs once, when the hand-over scene is entered.
    static eng::Ptr<eng::Scene> make(std::function<void()> then);
    const char* getClassName() const override { return "RestoreHandOver"; }
    void onEnter() override;

private:
    std::function<void()> then_;
};

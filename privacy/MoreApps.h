// MoreApps.h: the in-app page of the maker's other apps (shown and hidden as a node).
#pragma once
#include "engine/core/Layer.h"

class MpbGame;

class MoreApps : public eng::Layer {
public:
    static eng::Ptr<MoreApps> create();
    const char* getClassName() const override { return "MoreApps"; }
    void show(bool animated);
    void hide();

protected:
    MoreApps() = default;
    bool initPage();
    MpbGame* game_ = nullptr;
    eng::Size visibleSize_;
};

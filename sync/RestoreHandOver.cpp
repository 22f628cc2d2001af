// RestoreHandOver.cpp: the one-frame scene between a replaced scene and the restored lobby.
#include "sync/RestoreHandOver.h"

#include <utility>

eng::Ptr<eng::Scene> RestoreHandOver::make(std::function<void()> then) {
    eng::Ptr<RestoreHandOver> s(new RestoreHandOver());
    s->init();
    s->then_ = std::move(then);
    return s;
}

void RestoreHandOver::onEnter() {
    eng::Scene::onEnter();
    if (then_) {
        auto f = std::move(then_);
        then_ = nullptr;
        f();
    }
}

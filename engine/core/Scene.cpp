// Scene.cpp: a node the size of the visible area.
#include "engine/core/Scene.h"

#include "engine/core/Director.h"

namespace eng {

Scene::Scene() {
    ignoreAnchor_ = true;
    anchor_ = Vec2(0.5f, 0.5f);
}

Ptr<Scene> Scene::create() {
    Ptr<Scene> s(new Scene());
    return s->init() ? s : nullptr;
}

bool Scene::init() {
    setContentSize(Director::getInstance()->getVisibleSize());
    return true;
}

}  // namespace eng

// Layer.cpp: a node the size of the visible area that fades its children with it.
#include "engine/core/Layer.h"

#include "engine/core/Director.h"

namespace eng {

Layer::Layer() {
    ignoreAnchor_ = true;
    anchor_ = Vec2(0.5f, 0.5f);
    cascadeOpacity_ = true;
}

Ptr<Layer> Layer::create() {
    Ptr<Layer> l(new Layer());
    return l->init() ? l : nullptr;
}

bool Layer::init() {
    setContentSize(Director::getInstance()->getVisibleSize());
    return true;
}

}  // namespace eng

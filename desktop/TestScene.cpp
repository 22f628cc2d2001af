// TestScene.cpp: nodes with running actions and listeners, for trying the engine by hand and
// for the automation tests.
#include "desktop/TestScene.h"

#include <sstream>

#include "engine/core/ActionComposite.h"
#include "engine/core/ActionInterval.h"
#include "engine/core/Director.h"
#include "engine/core/EventCustom.h"
#include "engine/core/EventDispatcher.h"
#include "engine/core/EventListenerCustom.h"
#include "engine/core/EventListenerKeyboard.h"
#include "engine/core/EventListenerTouchOneByOne.h"
#include "engine/core/Touch.h"
#include "engine/nodes/LayerColor.h"

using namespace eng;

namespace {

// Builds a small scene that exercises looping actions, a timer and touch, key and custom-event
// listeners. Input and time leave their results in node state (tags, a position, a colour) that
// can be looked up by node name. EngineTestScene::create runs init, which adds the nodes first and
// then the listeners, whose callbacks hold raw pointers to those child nodes. box makes the
// coloured rectangles, each placed by its centre.
Ptr<LayerColor> box(const char* name, Color4B c, float w, float h, Vec2 centre) {
    auto b = LayerColor::create(c, w, h);
    b->setName(name);
    // Without this the layer would be placed by its lower left corner, and centre would not be its
    // centre.
    b->setIgnoreAnchorPointForPosition(false);
    b->setAnchorPoint(Vec2(0.5f, 0.5f));
    b->setPosition(centre);
    return b;
}

}  // namespace

// Returns null when init fails; the half-built scene is then released with s.
Ptr<EngineTestScene> EngineTestScene::create() {
    Ptr<EngineTestScene> s(new EngineTestScene());
    return s->init() ? s : nullptr;
}

bool EngineTestScene::init() {
    if (!Scene::init()) return false;
    Size size = getContentSize();
    auto background = LayerColor::create(Color4B{24, 32, 64, 255});
    background->setName("background");
    addChild(background, -1);

    auto spinner = box("spinner", Color4B{240, 180, 40, 255}, 120, 120, Vec2(size.width / 2, size.height * 0.7f));
    addChild(spinner);
    spinner->runAction(RepeatForever::create(RotateBy::create(2.0f, 360.0f)));

    // Slides 200 units right and back every 2 s while pulsing in size.
    auto slider = box("slider", Color4B{200, 70, 70, 255}, 80, 80, Vec2(size.width / 2 - 100, size.height * 0.5f));
    addChild(slider);
    slider->runAction(RepeatForever::create(
        Sequence::create({MoveBy::create(1.0f, Vec2(200, 0)), MoveBy::create(1.0f, Vec2(-200, 0))})));
    // A second loop on the same node: one changes position and the other scale, so they run side
    // by side without disturbing each other.
    slider->runAction(RepeatForever::create(Sequence::create({ScaleTo::create(0.5f, 1.25f), ScaleTo::create(0.5f, 1.0f)})));

    auto button = box("button", Color4B{60, 160, 90, 255}, 200, 100, Vec2(size.width / 2, 350));
    button->setTag(0);
    addChild(button);

    auto marker = box("marker", Color4B{255, 255, 255, 255}, 16, 16, Vec2(0, 0));
    addChild(marker, 5);

    auto keys = Node::create();
    keys->setName("keys");
    keys->setTag(0);
    addChild(keys);

    auto ticks = Node::create();
    ticks->setName("ticks");
    ticks->setTag(0);
    addChild(ticks);
    // The tag counts the timer's calls, one per second. The timer belongs to the node it points
    // at, so the raw pointer does not outlive it.
    ticks->schedule([t = ticks.get()](float) { t->setTag(t->getTag() + 1); }, 1.0f, "tick");

    EventDispatcher* d = Director::getInstance()->getEventDispatcher();
    auto touch = EventListenerTouchOneByOne::create();
    touch->setSwallowTouches(true);
    // Every touch is claimed wherever it lands, so the move and end callbacks follow it across the
    // whole scene.
    touch->onTouchBegan = [](Touch*, Event*) { return true; };
    touch->onTouchMoved = [m = marker.get()](Touch* t, Event*) { m->setPosition(t->getLocation()); };
    touch->onTouchEnded = [m = marker.get(), b = button.get()](Touch* t, Event*) {
        m->setPosition(t->getLocation());
        // Counts releases inside the button, wherever the touch began. Centred at y 350 and 100
        // tall, it spans 300 to 400.
        if (b->getBoundingBox().containsPoint(t->getLocation())) b->setTag(b->getTag() + 1);
    };
    d->addEventListenerWithSceneGraphPriority(touch, this);

    auto keyboard = EventListenerKeyboard::create();
    // The tag holds the code of the last key pressed, not a count.
    keyboard->onKeyPressed = [k = keys.get()](EventKeyboard::KeyCode code, Event*) { k->setTag(int(code)); };
    d->addEventListenerWithSceneGraphPriority(keyboard, this);

    // The listener goes with the scene: it is removed with the scene's cleanup.
    auto colour = EventListenerCustom::create(kColorEvent, [b = button.get()](EventCustom* e) {
        // The event must carry zero-terminated text such as "255 128 0". Null data, or fewer than
        // three numbers, leaves the colour as it was.
        auto* data = static_cast<const char*>(e->getUserData());
        if (!data) return;
        std::istringstream in{std::string(data)};
        int r, g, bl;
        if (in >> r >> g >> bl)
            b->setColor(Color3B{uint8_t(r & 255), uint8_t(g & 255), uint8_t(bl & 255)});
    });
    d->addEventListenerWithSceneGraphPriority(colour, this);
    return true;
}

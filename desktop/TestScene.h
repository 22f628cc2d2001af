// TestScene.h: the engine's test scene, shown until the game's own scenes take over: moving
// nodes, a tap counter, a key recorder, a once-a-second tick and a custom-event listener.
#pragma once
#include "engine/core/Scene.h"

class EngineTestScene : public eng::Scene {
public:
    static eng::Ptr<EngineTestScene> create();
    const char* getClassName() const override { return "EngineTestScene"; }
    bool init() override;

    // Tags of the nodes that count: "button" counts taps inside it, "keys" holds the last key
    // code pressed, "ticks" the seconds elapsed; "marker" sits where the last touch ended;
    // the custom event "test.color" with data "R G B" tints the button.
    static constexpr const char* kColorEvent = "test.color";
};

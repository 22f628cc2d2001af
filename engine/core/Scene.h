// Scene.h: the root of a node tree the director runs; sized to the visible area, placed by its
// origin (the anchor does not move it).
#pragma once
#include "engine/core/Node.h"

namespace eng {

class Scene : public Node {
public:
    static Ptr<Scene> create();
    bool init() override;
    const char* getClassName() const override { return "Scene"; }

protected:
    Scene();
};

}  // namespace eng

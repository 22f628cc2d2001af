// Layer.h: a full-screen grouping node: visible size, placed by its origin, cascades opacity.
#pragma once
#include "engine/core/Node.h"

namespace eng {

class Layer : public Node {
public:
    static Ptr<Layer> create();
    bool init() override;
    const char* getClassName() const override { return "Layer"; }

protected:
    Layer();
};

}  // namespace eng

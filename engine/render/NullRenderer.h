// NullRenderer.h: a backend that draws nothing (fast tests); counts what it was asked to draw.
#pragma once
#include "engine/render/Renderer.h"

namespace eng {

class NullRenderer : public Renderer {
public:
    explicit NullRenderer(Size frame = Size(640, 1136)) : frame_(frame) {}
    Size getFrameSize() const override { return frame_; }
    void setFrameSize(Size s) { frame_ = s; }
    void beginFrame(const Color4B&) override {
        if (!fixedView_) pullDirectorView();
    }
    void endFrame() override { ++stats_.framesDrawn; }
    bool isNull() const override { return true; }

private:
    Size frame_;
};

}  // namespace eng

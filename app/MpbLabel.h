// MpbLabel.h: the game's text label, in the TrueType face or the rounded bitmap font.
#pragma once
#include <string>

#include "engine/nodes/Label.h"

class MpbLabel : public eng::Label {
public:
    enum LABEL_TYPE { TTF = 0, BMF = 1 };

    // Null when the font cannot be loaded or the type is neither TTF nor BMF.
    static eng::Ptr<MpbLabel> create(const std::string& text, float size, int type);
    const char* getClassName() const override { return "MpbLabel"; }
    void describe(eng::NodeFields& out) const override;

    bool init(const std::string& text, float size, int type);
    bool initWithNewTTF(const std::string& text, float size);
    bool initWithNewBMF(const std::string& text, float size);

    // Bitmap glyphs carry their own padding, hence the corrections.
    void setMpbLineSpacing(float x);
    void setMpbMaxLineWidth(float x);
    void setColor(const eng::Color3B& c) override;
    // Shrinks the label uniformly so it is no wider than maxWidth.
    void setAutoScale(float maxWidth);
    float getMpbScale() const { return mpbScale_; }
    LABEL_TYPE getLabelType() const { return labelType_; }

    static constexpr const char* kTTFFile = "fonts/MuseoSansRounded-900.ttf";

protected:
    MpbLabel() = default;

    float mpbScale_ = 1.0f;
    LABEL_TYPE labelType_ = TTF;
};

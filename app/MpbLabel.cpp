// MpbLabel.cpp: font choice and the bitmap-font self-scaling.
#include "app/MpbLabel.h"

#include "app/MpbGame.h"
#include "app/ScreenClass.h"
#include "engine/core/Director.h"
#include "engine/services/FileUtils.h"

// Creates labels in one of two font kinds and hides their differences from callers. create runs
// init, which picks the TrueType or bitmap path, and returns null if the font fails or the type is
// unknown; the text is set only after that. labelType_ records the kind, and the spacing and width
// setters use it to correct their values.
eng::Ptr<MpbLabel> MpbLabel::create(const std::string& text, float size, int type) {
    eng::Ptr<MpbLabel> l(new MpbLabel());
    if (!l->init(text, size, type)) return nullptr;
    l->setHorizontalAlignment(eng::TextHAlignment::CENTER);
    l->setString(text);
    return l;
}

bool MpbLabel::init(const std::string& text, float size, int type) {
    if (type == TTF) return initWithNewTTF(text, size);
    if (type == BMF) return initWithNewBMF(text, size);
    return false;
}

bool MpbLabel::initWithNewTTF(const std::string& text, float size) {
    labelType_ = TTF;
    // Checked first, so a missing font fails here before any configuration is built.
    if (!eng::FileUtils::getInstance()->isFileExist(kTTFFile)) return false;
    eng::TTFConfig config;
    config.fontFilePath = kTTFFile;
    config.fontSize = size;
    config.distanceFieldEnabled = false;
    config.outlineSize = 0;
    if (!setTTFConfig(config)) return false;
    setAnchorPoint(eng::Vec2(0.5f, 0.5f));
    return true;
}

bool MpbLabel::initWithNewBMF(const std::string& text, float size) {
    labelType_ = BMF;
    BmfChoice b = bmfChoice(size, MpbGame::getInstance()->getHD(),
                            eng::Director::getInstance()->getContentScaleFactor());
    if (setBMFontFilePath(b.file)) {
        setScale(b.scale);
        // Kept separately because setAutoScale may later replace the node's scale.
        mpbScale_ = b.scale;
        return true;
    }
    setAnchorPoint(eng::Vec2(0.5f, 0.5f));
    return false;
}

void MpbLabel::describe(eng::NodeFields& out) const {
    Label::describe(out);
    out["labelType"] = labelType_ == BMF ? "BMF" : "TTF";
}

void MpbLabel::setMpbLineSpacing(float x) { setLineSpacing(labelType_ == BMF ? x + 4 : x); }

// A limit of 300 becomes 290 for a bitmap label and stays 300 for TrueType.
void MpbLabel::setMpbMaxLineWidth(float x) { setMaxLineWidth(labelType_ == BMF ? x - 10 : x); }

// Sets the text colour with full alpha, so any transparency in an earlier text colour is lost.
void MpbLabel::setColor(const eng::Color3B& c) { setTextColor(eng::Color4B{c.r, c.g, c.b, 255}); }

void MpbLabel::setAutoScale(float maxWidth) {
    float w = getContentSize().width;
    // A width of 400 with a limit of 300 gives a scale of 0.75. A label that already fits keeps
    // its scale.
    if (w > maxWidth && w > 0) setScale(maxWidth / w);
}

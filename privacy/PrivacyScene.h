// PrivacyScene.h: the terms and consent screen (for now its title and an accept button).
#pragma once
#include "app/TvrLayer.h"

class PrivacyScene : public TvrLayer {
public:
    static constexpr int kSceneTag = 8;
    static eng::Ptr<eng::Scene> createScene(bool fromMenu);
    static eng::Ptr<PrivacyScene> create(bool fromMenu);
    const char* getClassName() const override { return "PrivacyScene"; }
    void onEnter() override;
    void onTouch(eng::Node* node) override;
    bool isFromMenu() const { return fromMenu_; }

protected:
    PrivacyScene() = default;
    bool initPrivacy(bool fromMenu);
    bool fromMenu_ = false;
    eng::Ptr<eng::Node> accept_;
};

// CreditsScene.h: the credits page: who made the clue pictures and the fonts, under which
// licences; opened from the side menu over the running scene, closed by Back or the back key.
#pragma once
#include <vector>

#include "app/TvrLayer.h"

class CreditsScene : public TvrLayer {
public:
    static constexpr int kSceneTag = 13;
    static eng::Ptr<eng::Scene> createScene();
    static eng::Ptr<CreditsScene> create();
    // Puts the page's opener into MenuHooks::get().showCredits.
    static void installMenuHook();

    const char* getClassName() const override { return "CreditsScene"; }
    void onEnter() override;
    void onTouch(eng::Node* node) override;
    void onBackButtonPressed() override;

    eng::Node* getList() const { return list_.get(); }
    eng::Node* getBackButton() const { return back_.get(); }

protected:
    CreditsScene() = default;
    bool initCredits();
    void close();

    eng::Ptr<eng::Node> list_;
    eng::Ptr<eng::LayerColor> back_;
};

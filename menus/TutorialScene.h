// TutorialScene.h: the how-to-play picture book: eight captioned pages, dots, two arrows and
// the close button; leaving reports how far the player got and returns to the lobby.
#pragma once
#include <vector>

#include "app/TvrLayer.h"
#include "engine/nodes/Sprite.h"
#include "engine/ui/PageView.h"

class TutorialScene : public TvrLayer {
public:
    static constexpr int kSceneTag = 2;

    static eng::Ptr<eng::Scene> createScene();
    static eng::Ptr<TutorialScene> create();
    bool init() override;
    const char* getClassName() const override { return "TutorialScene"; }
    void onEnter() override;
    void onExit() override;

    void createHelpScreens();
    void pageViewEvent(eng::Ref* sender, eng::PageView::EventType type);
    void leftArrowClick();
    void rightArrowClick();
    void onTouch(eng::Node* node) override;
    void showLobbyWithXAnim();
    void showLobbyScene(float) override;
    void onBackButtonPressed() override;

    int getCurrentPage() const { return currentPage_; }
    eng::PageView* getPageView() const { return pageView_.get(); }
    eng::Sprite* getPrevArrow() const { return prevArrow_.get(); }
    eng::Sprite* getNextArrow() const { return nextArrow_.get(); }
    eng::Sprite* getDot(int k) const { return dots_.at(k).get(); }
    bool isLeaving() const { return leaving_; }

protected:
    TutorialScene() = default;
    void setDots(int from, int to);

    eng::Ptr<eng::PageView> pageView_;
    std::vector<eng::Ptr<eng::Sprite>> dots_;
    eng::Ptr<eng::Sprite> prevArrow_, nextArrow_;
    int currentPage_ = 0;
    // Leaving happens once, however many ways the player asks for it.
    bool closing_ = false, leaving_ = false;
};

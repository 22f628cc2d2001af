// ButtonImageTest.cpp: button clicks, press looks and image-view touch callbacks.
#include <SDL.h>
#include <SDL_image.h>

#include <filesystem>

#include "UiTestSupport.h"
#include "engine/nodes/Label.h"
#include "engine/nodes/Scale9Sprite.h"
#include "engine/nodes/Sprite.h"
#include "engine/ui/Button.h"
#include "engine/ui/ImageView.h"

using eng::Button;
using eng::ImageView;
using eng::Size;
using eng::Vec2;
using eng::Widget;
using T = Widget::TouchEventType;
namespace fs = std::filesystem;

namespace {

// A solid PNG of w x h pixels in the temp folder.
std::string writePng(const std::string& name, int w, int h) {
    // The process id keeps two test runs at the same time from writing over each other's pictures.
    // The caller removes the file.
    std::string path = (fs::temp_directory_path() / ("tavora-ui-" + std::to_string(::getpid()) + "-" + name)).string();
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
    // The fill value is in the surface's own ARGB order, so the top byte ff makes the picture
    // opaque. A null rectangle fills the whole surface.
    SDL_FillRect(s, nullptr, 0xff3366cc);
    IMG_SavePNG(s, path.c_str());
    SDL_FreeSurface(s);
    return path;
}

class ButtonTest : public uitest::UiFixture {
protected:
    void SetUp() override {
        // The base set-up must come first, because it creates the scene that scene() returns
        // below.
        UiFixture::SetUp();
        button_ = Button::create();
        // This button has no picture to take a size from, so the area that takes touches is set by
        // hand.
        button_->setContentSize(Size(200, 80));
        button_->setPosition(320, 480);  // spans x 220..420, y 440..520
        button_->addTouchEventListener([this](eng::Ref*, T t) { events_.push_back(t); });
        button_->addClickEventListener([this](eng::Ref*) { ++clicks_; });
        scene()->addChild(button_.get());
        step();
    }
    eng::Ptr<Button> button_;
    std::vector<T> events_;
    int clicks_ = 0;
};

}  // namespace

TEST_F(ButtonTest, TapClicksOnce) {
    tap({320, 480});
    EXPECT_EQ(clicks_, 1);
    EXPECT_EQ(events_, (std::vector<T>{T::BEGAN, T::ENDED}));
}

// (330, 490) is still inside the button, while (320, 700) is above its top edge at 520. The
// highlight follows the finger, and a release outside reports CANCELED in place of ENDED.
TEST_F(ButtonTest, MovingOffBeforeReleaseDoesNotClick) {
    down({320, 480});
    move({330, 490});
    EXPECT_TRUE(button_->isHighlighted());
    move({320, 700});
    EXPECT_FALSE(button_->isHighlighted());
    up({320, 700});
    EXPECT_EQ(clicks_, 0);
    EXPECT_EQ(events_, (std::vector<T>{T::BEGAN, T::MOVED, T::MOVED, T::CANCELED}));
}

// Leaving the button does not end the press. The place of release decides the click, and y 481 is
// back inside 440..520.
TEST_F(ButtonTest, MovingBackOnClicks) {
    down({320, 480});
    move({320, 700});
    move({320, 481});
    up({320, 481});
    EXPECT_EQ(clicks_, 1);
}

TEST_F(ButtonTest, TouchesOutsideOrWhileDisabledDoNothing) {
    tap({100, 100});
    button_->setEnabled(false);
    tap({320, 480});
    // Enabled again so that visibility alone has to stop the next tap.
    button_->setEnabled(true);
    button_->setVisible(false);
    tap({320, 480});
    EXPECT_EQ(clicks_, 0);
    EXPECT_TRUE(events_.empty());
}

TEST_F(ButtonTest, ZoomOnPressCanBeTurnedOff) {
    down({320, 480});
    // The zoom is applied to the content node and must be complete after the single frame that
    // down() runs.
    EXPECT_FLOAT_EQ(button_->getContentNode()->getScale(), 1 + Button::kDefaultZoomScale);
    up({320, 480});
    EXPECT_FLOAT_EQ(button_->getContentNode()->getScale(), 1);
    button_->setPressedActionEnabled(false);
    down({320, 480});
    EXPECT_FLOAT_EQ(button_->getContentNode()->getScale(), 1);
    up({320, 480});
    // Both presses count, so turning the zoom off leaves clicking as it was.
    EXPECT_EQ(clicks_, 2);
}

TEST_F(ButtonTest, PicturesTitleAndTint) {
    std::string normal = writePng("normal.png", 120, 60);
    std::string pressed = writePng("pressed.png", 120, 60);
    auto b = Button::create(normal, pressed);
    ASSERT_TRUE(b);
    EXPECT_EQ(b->getContentSize(), Size(120, 60));
    EXPECT_TRUE(dynamic_cast<eng::Sprite*>(b->getRendererNormal()));
    b->setTitleText("Play Now");
    b->setTitleFontSize(28);
    b->setTitleColor({255, 255, 255});
    ASSERT_TRUE(b->getTitleRenderer());
    EXPECT_EQ(b->getTitleRenderer()->getString(), "Play Now");
    EXPECT_EQ(b->getTitleText(), "Play Now");
    // The tint reaches the picture, but the title keeps the white it was given above.
    b->setColor({126, 190, 34});
    EXPECT_EQ(b->getRendererNormal()->getColor(), (eng::Color3B{126, 190, 34}));
    EXPECT_EQ(b->getTitleRenderer()->getColor(), (eng::Color3B{255, 255, 255}));

    // Here the 120 x 60 button spans x 260..380, y 170..230, well clear of the fixture's button at
    // y 440..520.
    b->setPosition(320, 200);
    scene()->addChild(b.get());
    step();
    down({320, 200});
    // A pressed picture replaces the normal one instead of zooming.
    EXPECT_TRUE(b->getRendererClicked()->isVisible());
    EXPECT_FALSE(b->getRendererNormal()->isVisible());
    up({320, 200});
    EXPECT_TRUE(b->getRendererNormal()->isVisible());

    // Nine-slice mode swaps the renderer for another type, so it is fetched again rather than kept
    // from before. The picture then stretches from 120 x 60 to the new content size.
    b->setScale9Enabled(true);
    b->setContentSize(Size(300, 90));
    EXPECT_TRUE(dynamic_cast<eng::Scale9Sprite*>(b->getRendererNormal()));
    EXPECT_EQ(b->getRendererNormal()->getContentSize(), Size(300, 90));
    // A picture that cannot be loaded gives a null pointer, not an empty button.
    EXPECT_FALSE(Button::create("no-such-picture.png"));
    fs::remove(normal);
    fs::remove(pressed);
}

TEST_F(ButtonTest, ImageViewReportsEveryPhase) {
    std::string file = writePng("img.png", 100, 100);
    auto img = ImageView::create(file);
    ASSERT_TRUE(img);
    EXPECT_EQ(img->getContentSize(), Size(100, 100));
    img->setPosition(100, 100);  // spans 50..150
    std::vector<T> got;
    img->addTouchEventListener([&](eng::Ref*, T t) { got.push_back(t); });
    scene()->addChild(img.get());
    step();
    tap({100, 100});
    EXPECT_TRUE(got.empty());  // touches are off by default
    img->setTouchEnabled(true);
    down({100, 100});
    move({110, 100});
    up({110, 100});
    EXPECT_EQ(got, (std::vector<T>{T::BEGAN, T::MOVED, T::ENDED}));
    got.clear();
    down({100, 100});
    // The fixture has no helper for a cancel, so the frame is stepped by hand. Id 0 is the default
    // finger of down(), so this ends that same touch.
    input()->touchCancelled(0, Vec2(100, 100));
    step();
    EXPECT_EQ(got, (std::vector<T>{T::BEGAN, T::CANCELED}));
    fs::remove(file);
}

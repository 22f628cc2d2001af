// ScreenClass.h: the screen class, design size, resource folder and bar metrics of a frame.
#pragma once
#include <string>

#include "app/MpbGame.h"

// What start-up decides from the frame size (pixels of the portrait window).
struct ScreenClass {
    SCREENTYPE type = SCREEN_TYPE_0;
    float designWidth = 640;
    float designHeight = 800;
    bool tall = false;
    std::string folder = "w800";  // the one art folder
    float contentScale = 1.25f;
    bool hd = false;
};

// OS code 1 (iOS) keeps the 854-unit short design height.
ScreenClass classifyScreen(float frameWidth, float frameHeight, int osCode);

// The coin bar band, the bottom band and the coin bar's centre factor of a scene.
struct BarMetrics {
    float topBarHeight = 80;
    float bottomBarHeight = 120;
    float coinBarCenterFactor = 0.5f;
};
BarMetrics barMetrics(SCREENTYPE type, bool tall, float visibleHeight);

// The scale every modal dialog's panel is shown at.
float dialogScaleFor(SCREENTYPE type);

// The bitmap-font choice of a label of a given size: the pixel size of the font file and the
// scale the label applies to itself.
struct BmfChoice {
    int pixelSize = 24;
    std::string file;
    float scale = 1;
};
BmfChoice bmfChoice(float size, bool hd, float contentScale);

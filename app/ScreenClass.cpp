// ScreenClass.cpp: the classification table and the layout numbers that follow from it.
#include "app/ScreenClass.h"

#include <cstdio>

ScreenClass classifyScreen(float frameWidth, float frameHeight, int osCode) {
    ScreenClass c;
    // The boundaries are compared at mixed precision on purpose: 1.8 and 1.5 as floats, 1.76
    // and 1.6 as doubles, so frames right at a boundary land where the phones put them.
    const float rf = frameHeight / frameWidth;
    const double rd = double(frameHeight) / double(frameWidth);
    if (rf >= 1.8f) {
        c.type = SCREEN_TYPE_2;
        c.designHeight = rf * 640.0f;
        c.tall = true;
    } else if (rd >= 1.76) {
        c.type = SCREEN_TYPE_2;
        c.designHeight = 1136;
    } else if (rd >= 1.6) {
        c.type = SCREEN_TYPE_3;
        c.designHeight = 1048;
    } else if (rf >= 1.5f) {
        c.type = SCREEN_TYPE_1;
        c.designHeight = 960;
    } else {
        c.type = SCREEN_TYPE_0;
        c.designHeight = osCode == 1 ? 854 : 800;
    }
    if (frameWidth > 800) {
        c.folder = "w1600";
        c.contentScale = 2.5f;
        c.hd = true;
    }
    return c;
}

BarMetrics barMetrics(SCREENTYPE type, bool tall, float visibleHeight) {
    BarMetrics m;
    if (tall) {
        m.topBarHeight = visibleHeight * 0.11f;
        m.bottomBarHeight = visibleHeight * 0.11f;
        m.coinBarCenterFactor = 0.62f;
    } else {
        m.topBarHeight = (type == SCREEN_TYPE_0 || type == SCREEN_TYPE_1) ? 80 : 100;
    }
    return m;
}

float dialogScaleFor(SCREENTYPE type) {
    switch (type) {
        case SCREEN_TYPE_0: return 0.8f;
        case SCREEN_TYPE_1: return 0.9f;
        case SCREEN_TYPE_2: return 1.0f;
        case SCREEN_TYPE_3: return 0.95f;
    }
    return 1.0f;
}

BmfChoice bmfChoice(float size, bool hd, float contentScale) {
    BmfChoice b;
    const float s = size + 2;
    int p = s <= 24 ? 24 : (s <= 48 ? 48 : 96);
    if (hd) p *= 2;
    b.pixelSize = p;
    char name[64];
    std::snprintf(name, sizeof name, "fonts/Gotham-Rounded-Bold-%d.fnt", p);
    b.file = name;
    b.scale = s * contentScale / float(p);
    return b;
}

// ScreenClassTest.cpp: the classification table at its boundaries, bars, dialog scales and the
// bitmap-font choice.
#include <gtest/gtest.h>

#include "app/ScreenClass.h"

// Checks the screen classification, the bar sizes, the dialog scale and the bitmap-font choice
// against worked-out values, with one test for each. The classification test walks a table of
// these rows: width, height and os go in, and the remaining fields are what the result must hold.
// The other three tests pass a type or a font size straight to their functions, so a wrong
// classification cannot upset them.
struct ClassCase {
    float w, h;
    int os;
    SCREENTYPE type;
    float designHeight;
    bool tall;
    const char* folder;
    float scale;
};

TEST(ScreenClass, TableAtItsBoundaries) {
    // The type follows height divided by width: 1000x1760 is 1.76 and still type 2, while 1759
    // drops to type 3. From 1.8 up the design height is the ratio times 640, so 800x1600 gives 2 x
    // 640 = 1280. Below that it is fixed by type, and for type 0 by os as well.
    const ClassCase cases[] = {
        {640, 1152, 2, SCREEN_TYPE_2, 1152, true, "w800", 1.25f},    // exactly 1.8
        {1000, 1790, 2, SCREEN_TYPE_2, 1136, false, "w1600", 2.5f},  // 1.79
        {1000, 1760, 2, SCREEN_TYPE_2, 1136, false, "w1600", 2.5f},  // exactly 1.76
        {1000, 1759, 2, SCREEN_TYPE_3, 1048, false, "w1600", 2.5f},
        {1000, 1600, 2, SCREEN_TYPE_3, 1048, false, "w1600", 2.5f},  // exactly 1.6
        {1000, 1599, 2, SCREEN_TYPE_1, 960, false, "w1600", 2.5f},
        {640, 960, 2, SCREEN_TYPE_1, 960, false, "w800", 1.25f},     // exactly 1.5
        {768, 1024, 2, SCREEN_TYPE_0, 800, false, "w800", 1.25f},
        {768, 1024, 1, SCREEN_TYPE_0, 854, false, "w800", 1.25f},    // iOS keeps 854
        {800, 1600, 2, SCREEN_TYPE_2, 1280, true, "w800", 1.25f},    // width 800
        {801, 1602, 2, SCREEN_TYPE_2, 1280, true, "w1600", 2.5f},    // width 801
        {1080, 2340, 2, SCREEN_TYPE_2, 2340.0f / 1080.0f * 640.0f, true, "w1600", 2.5f},
    };
    for (const ClassCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h << " os " << c.os);
        ScreenClass s = classifyScreen(c.w, c.h, c.os);
        EXPECT_EQ(s.type, c.type);
        EXPECT_FLOAT_EQ(s.designWidth, 640);
        EXPECT_NEAR(s.designHeight, c.designHeight, 0.01);
        EXPECT_EQ(s.tall, c.tall);
        EXPECT_EQ(s.folder, c.folder);
        EXPECT_FLOAT_EQ(s.contentScale, c.scale);
        // hd has no column of its own: it must be true exactly when the folder is w1600.
        EXPECT_EQ(s.hd, std::string(c.folder) == "w1600");
    }
}

TEST(ScreenClass, BarMetricsFollowTypeAndTallFlag) {
    EXPECT_FLOAT_EQ(barMetrics(SCREEN_TYPE_0, false, 800).topBarHeight, 80);
    EXPECT_FLOAT_EQ(barMetrics(SCREEN_TYPE_1, false, 960).topBarHeight, 80);
    EXPECT_FLOAT_EQ(barMetrics(SCREEN_TYPE_2, false, 1136).topBarHeight, 100);
    EXPECT_FLOAT_EQ(barMetrics(SCREEN_TYPE_3, false, 1048).topBarHeight, 100);
    BarMetrics plain = barMetrics(SCREEN_TYPE_2, false, 1136);
    EXPECT_FLOAT_EQ(plain.bottomBarHeight, 120);
    EXPECT_FLOAT_EQ(plain.coinBarCenterFactor, 0.5f);
    // Same type as plain, so the change comes from the tall flag and the height; 154 is 1400 x
    // 0.11.
    BarMetrics tall = barMetrics(SCREEN_TYPE_2, true, 1400);
    EXPECT_FLOAT_EQ(tall.topBarHeight, 154);
    EXPECT_FLOAT_EQ(tall.bottomBarHeight, 154);
    EXPECT_FLOAT_EQ(tall.coinBarCenterFactor, 0.62f);
}

TEST(ScreenClass, DialogScaleByType) {
    EXPECT_FLOAT_EQ(dialogScaleFor(SCREEN_TYPE_0), 0.8f);
    EXPECT_FLOAT_EQ(dialogScaleFor(SCREEN_TYPE_1), 0.9f);
    EXPECT_FLOAT_EQ(dialogScaleFor(SCREEN_TYPE_2), 1.0f);
    EXPECT_FLOAT_EQ(dialogScaleFor(SCREEN_TYPE_3), 0.95f);
}

TEST(ScreenClass, BitmapFontChoiceAroundEachStep) {
    // Size 22 in HD: s = 24, the 48-pixel file and 24 x 2.5 / 48; 23 moves to the 96 file.
    BmfChoice b22 = bmfChoice(22, true, 2.5f);
    EXPECT_EQ(b22.pixelSize, 48);
    EXPECT_EQ(b22.file, "fonts/Gotham-Rounded-Bold-48.fnt");
    EXPECT_FLOAT_EQ(b22.scale, 24 * 2.5f / 48);
    BmfChoice b23 = bmfChoice(23, true, 2.5f);
    EXPECT_EQ(b23.pixelSize, 96);
    EXPECT_FLOAT_EQ(b23.scale, 25 * 2.5f / 96);
    // These steps fit the smallest file not below size + 2, doubled in HD: 46 gives 48, 47 gives
    // 49 and so 96, and in HD 98 and so 192.
    EXPECT_EQ(bmfChoice(22, false, 1.25f).pixelSize, 24);
    EXPECT_EQ(bmfChoice(46, false, 1.25f).pixelSize, 48);
    EXPECT_EQ(bmfChoice(47, false, 1.25f).pixelSize, 96);
    EXPECT_EQ(bmfChoice(47, true, 2.5f).pixelSize, 192);
}

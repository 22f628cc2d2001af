// TutorialRules.h: the help book's pages, their layout for a screen and the exit report, as
// plain values.
#pragma once
#include <string>

namespace tutorial_rules {

constexpr int kPages = 8;

struct Page {
    const char* caption;
    float fontSize;
};
// Page n (0-based) of the book.
const Page& page(int index);
// "tutorial-%d.png" of the 1-based page number.
std::string pictureFile(int index);

struct Layout {
    float base;           // b: the band kept free at the bottom
    float free;           // F: the height between that band and the coin bar
    float arrowY, dotY, boxY, pictureY;
    float boxHeight;
    float pictureScale;
    float lineSpacing;
    float dotX0;          // x of the first dot; the others follow every 40
};
Layout layout(int screenType, float visibleWidth, float visibleHeight, float topBarHeight);
// The picture of pages 7 and 8 sits 30 higher.
float pictureY(const Layout& l, int index);

// The parameters of "Tutorial Views": {"Exiting Page":N} with the 1-based page.
std::string exitParams(int index);

}  // namespace tutorial_rules

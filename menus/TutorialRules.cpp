// TutorialRules.cpp: captions, layout fractions and the exit report of the help book.
#include "menus/TutorialRules.h"

#include <algorithm>
#include <cstdio>

namespace tutorial_rules {

namespace {
// Holds the book's captions with their font sizes and computes everything the scene needs to place
// a page. The functions keep no state: the same screen values and page index give the same result.
const Page kBook[kPages] = {
    {"These are unlocked categories.\nYou can play them at any time.", 30},
    {"Use coins to unlock additional\ncategories.", 30},
    {"In this example, swipe right\nto select 10 across.", 30},
    {"Clues can be images, emojis\nor text.", 32},
    {"Use the green letters to\ntype your answer.\n\nUse purple hints to help\nsolve questions.", 24},
    {"Solving questions earns coins.\nUse coins to unlock more\ncategories and buy hints.", 28},
    {"A daily quiz is released each day.\nPlay every day to unlock it for free!", 28},
    {"Use coins to unlock puzzles\nfrom past days.", 28},
};
}  // namespace

const Page& page(int index) { return kBook[std::clamp(index, 0, kPages - 1)]; }

std::string pictureFile(int index) { return "tutorial-" + std::to_string(index + 1) + ".png"; }

Layout layout(int s, float W, float H, float B) {
    Layout l;
    l.base = s == 2 ? 200.f : s == 3 ? 120.f : 100.f;
    // For type 1 with H = 960 and B = 100, free is 960 - 100 - 100 = 760, which puts the arrows at
    // 100 + 0.55 * 760 = 518.
    l.free = H - l.base - B;
    const bool small = s == 0;
    l.arrowY = l.base + (small ? 0.51f : 0.55f) * l.free;
    l.dotY = l.base + (small ? 0.26f : 0.28f) * l.free;
    l.boxY = l.base + (small ? 0.10f : 0.12f) * l.free;
    l.pictureY = l.base + (small ? 0.30f : 0.34f) * l.free;
    l.boxHeight = small ? 150.f : 184.f;
    l.pictureScale = (s == 2 || s == 3) ? 1.0f : s == 1 ? 0.97f : 0.84f;
    l.lineSpacing = small ? -4.f : 0.f;
    // Centres the row of eight dots: at W = 640 the first is at 180 and the last at 180 + 7 * 40 =
    // 460, so the middle is 320.
    l.dotX0 = 20 + (W - 320) / 2;
    return l;
}

float pictureY(const Layout& l, int index) { return l.pictureY + (index >= 6 ? 30.f : 0.f); }

std::string exitParams(int index) {
    char buf[32];
    // The clamp keeps the number to one digit, so the text is 18 characters and fits the buffer.
    std::snprintf(buf, sizeof buf, "{\"Exiting Page\":%d}", std::clamp(index, 0, kPages - 1) + 1);
    return buf;
}

}  // namespace tutorial_rules

// QuestionRules.h: the question screen's layout, slot geometry, decoy letters and saved-layout checks.
#pragma once
#include <functional>
#include <random>
#include <string>
#include <vector>

// The four lengths of a screen type plus the two scales (design units).
struct QuestionLayout {
    float slotRowY = 0;
    float keyRow1Y = 0;
    float keyRow2Y = 0;
    float topReserve = 0;
    float elementScale = 1;
    float layerScale = 1;
};

// The layout set of a screen type; tall screens add 5 % of the visible height to the lengths.
QuestionLayout questionLayoutFor(int screenType, bool tall, float visibleHeight);

// Eight large slots fit the 640-unit width, so words switch to small slots past eight letters;
// the short type-0 screen always uses small slots.
bool useSmallSlots(int letters, int screenType);
// The same, and small slots also whenever the large row (its space gaps included) would not fit
// the screen's width once the layer scale is applied.
bool useSmallSlots(int letters, int screenType, int spaces, float visibleWidth, float layerScale);
// Width of a slot row from the left edge of its first slot to the right edge of its last.
float slotRowWidth(int letters, int spaces, bool small);

struct SlotMetrics {
    float size = 82;     // content size of a slot
    float pitch = 70;    // slot width used for spacing and for the key's scale on it
    float gap = 8;       // between slots
    float spaceGap = 24; // extra room before the letter that follows a space
};
SlotMetrics slotMetrics(bool small);

// Centre x of every slot of an n-letter word whose spaces precede the given letter indices.
std::vector<float> slotCentres(int letters, const std::vector<int>& spaces, bool small, float visibleWidth);

// Home position of key i (0..15): two rows of eight, first row first.
float keyHomeX(int index);
float keyHomeY(int index, const QuestionLayout& layout);

// The 24 letters keys may carry: no "i", no "o" (they read like digits on the keys).
extern const char* const kKeyAlphabet;

// The alphabet less the first occurrence of every letter already known on the board.
std::string decoyAlphabet(const std::string& word, const std::vector<int>& knownIndices);

// Sixteen distinct letters drawn without replacement from the pool with the given engine.
std::vector<char> drawKeyLetters(std::string pool, std::mt19937& rng, int count = 16);

// Key index of letter j during the first tutorial step: the answer sits centred in row one.
int tutorialKeyIndex(int letters, int j);

// Whether a saved layout may be restored: sixteen letters, 32 integers, and every letter of
// the word (as a multiset) among the saved letters.
bool savedLayoutCoversWord(const std::string& savedLetters, const std::string& word);
bool savedLayoutWellFormed(const std::string& savedLetters, const std::vector<int>& states);

// Key states as saved: 0 in the keyboard, 1 exposed, 2 removed.
enum SavedKeyState { KEY_STATE_FREE = 0, KEY_STATE_EXPOSED = 1, KEY_STATE_REMOVED = 2 };

// One key's part of a saved layout.
struct KeySave {
    int state = KEY_STATE_FREE;
    int position = -1;
};
// Exposed keys keep their slot, removed keys none, hand-placed keys go back to the keyboard.
KeySave keySaveFor(bool exposed, bool removed, int movedPosition);

// Crossword number position relative to the slot centre.
float numberLabelOffset(bool small);
float numberLabelSize(bool small);

// Emoji row: spacing and scale by the number of pictures, and the x of picture i in a box.
struct EmojiRow {
    float spacing = 90;
    float scale = 0.5f;
};
EmojiRow emojiRowFor(int count);
float emojiX(int count, int i, float boxWidth);

// Design size of the pictures: an emoji of the row is kEmojiUnits wide at scale 1 of the row
// table, a picture or animation frame kPictureUnits. Pictures are rendered per art folder, so
// their texture size says nothing about the size they should show at: they are fitted.
constexpr float kEmojiUnits = 150;
constexpr float kPictureUnits = 305;
constexpr float kAnimationUnits = 300.0f * 305.0f / 301.0f;
// Scale that shows a picture whose longer side is contentMax units at target units.
float pictureFitScale(float contentMax, float targetUnits);
// The row of n emoji in a box: the table's spacing and scale, the spacing narrowed where the
// row would run past the box's inner width (margin on each side).
struct EmojiFit {
    float spacing = 0;
    float size = 0;  // shown width of one picture, design units
};
EmojiFit emojiFit(int count, float boxWidth, float boxHeight, float margin);
float emojiX(int count, int i, float boxWidth, float spacing);

// The lyrics box: line-4-box for an odd number of lines, line-5-box for an even number.
bool lyricsUseOddBox(int lines);

// The ruled lines of the lyrics boxes as the art draws them: y of each rule from the box's
// bottom, top rule first (a box of the given height and rule count).
std::vector<float> lyricsRules(float boxHeight, int rules);
// The rules that n lyric lines sit on: the lower-middle run of n consecutive rules; empty when
// there are more lines than rules.
std::vector<float> lyricsBaselines(float boxHeight, int rules, int lines);

// Text fitting: the largest font size from start down to floor (in steps) whose laid-out block
// fits the box's inner size; measure(size) gives the block's size at a font size. The floor
// when nothing fits (the text then wraps at the inner width).
struct TextBlock {
    float width = 0, height = 0;
    int lines = 0;
};
float fitFontSize(float start, float floor, float step, float innerWidth, float innerHeight, int maxLines,
                  const std::function<TextBlock(float)>& measure);

// Analytics name of a clue type: "Text", "Emoji" or "Image".
std::string puzzleTypeName(int clueType);

// Horizontal moves (1/30 s each unless noted) of the entry slide-ins, from off screen to x = 320.
// A step either moves by dx or goes to x; duration in seconds.
struct SlideStep {
    bool absolute = false;
    float value = 0;
    float duration = 1.0f / 30.0f;
};
std::vector<SlideStep> captionSlideSteps();
std::vector<SlideStep> boxSlideSteps();
// Where a sequence of slide steps ends when it starts at x.
float slideEnd(float startX, const std::vector<SlideStep>& steps);

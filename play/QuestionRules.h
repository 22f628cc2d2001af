// QuestionRules.h: the question screen's layout, slot geometry, decoy letters and saved-layout checks.
#pragma once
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

// The lyrics box: line-4-box for an odd number of lines, line-5-box for an even number.
bool lyricsUseOddBox(int lines);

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

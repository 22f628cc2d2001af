// QuestionRules.cpp: the question screen's plain rules.
#include "play/QuestionRules.h"

#include <algorithm>
#include <cctype>

// Holds 24 letters, each once, without i and o, so a letter drawn from it is never one of those
// two.
const char* const kKeyAlphabet = "abcdefghjklmnpqrstuvwxyz";

QuestionLayout questionLayoutFor(int screenType, bool tall, float visibleHeight) {
    QuestionLayout l;
    switch (screenType) {
        case 0: l = {370, 208, 130, 110, 0.8f, 0.85f}; break;
        case 1: l = {412, 218, 140, 140, 1.0f, 0.9f}; break;
        case 2: l = {475, 260, 180, 170, 1.0f, 1.0f}; break;
        default: l = {465, 260, 180, 150, 1.0f, 1.0f}; break;
    }
    // All four heights move by the same amount, which keeps the distances between the rows. A
    // visible height of 1000 adds 50.
    if (tall) {
        const float extra = visibleHeight * 0.05f;
        l.slotRowY += extra;
        l.keyRow1Y += extra;
        l.keyRow2Y += extra;
        l.topReserve += extra;
    }
    return l;
}

bool useSmallSlots(int letters, int screenType) { return letters > 8 || screenType == 0; }

// Counts n - 1 steps from centre to centre, one full slot for the two outer halves, and the word
// spaces. Three small slots with one space take 2 * 52 + 68 + 16 = 188, plus two gaps.
float slotRowWidth(int n, int spaces, bool small) {
    if (n <= 0) return 0;
    const SlotMetrics m = slotMetrics(small);
    return (m.pitch + m.gap) * float(n - 1) + m.size + m.spaceGap * float(spaces);
}

// Adds a width test to the plain rule: the row is measured with large slots and scaled by the
// layer. A row exactly as wide as the screen still counts as fitting.
bool useSmallSlots(int letters, int screenType, int spaces, float visibleWidth, float layerScale) {
    if (useSmallSlots(letters, screenType)) return true;
    return slotRowWidth(letters, spaces, false) * layerScale > visibleWidth;
}

// Large slots use the struct's default values. Small ones override three of them and keep the
// default gap.
SlotMetrics slotMetrics(bool small) {
    SlotMetrics m;
    if (small) {
        m.size = 68;
        m.pitch = 52;
        m.spaceGap = 16;
    }
    return m;
}

std::vector<float> slotCentres(int n, const std::vector<int>& spaces, bool small, float visibleWidth) {
    std::vector<float> out;
    if (n <= 0) return out;
    const SlotMetrics m = slotMetrics(small);
    const float k = static_cast<float>(spaces.size());
    const float total = m.spaceGap * k;
    // Centres the row, then moves it left by half of the total space width, since the spaces push
    // later slots right. Two small slots with a space before slot 1, width 640 and gap g, land at
    // 286 - g/2 and 354 + g/2, evenly around 320.
    float x = (visibleWidth - (m.pitch * n + m.gap * (n - 1))) / 2 + m.pitch / 2 - total / 2;
    for (int j = 0; j < n; ++j) {
        // total / k is one space gap, and k can't be zero once an index was found. Each index must
        // be listed once and lie within 0 to n - 1, because k counts entries that never match and
        // the row would shift off centre.
        if (std::find(spaces.begin(), spaces.end(), j) != spaces.end()) x += total / k;
        out.push_back(x);
        x += m.pitch + m.gap;
    }
    return out;
}

// Eight keys to a row, from 47 for index 0 to 593 for index 7, so the row is centred on 320. Index
// 8 starts again at 47.
float keyHomeX(int index) { return 47.0f + 78.0f * static_cast<float>(index % 8); }

float keyHomeY(int index, const QuestionLayout& layout) { return index < 8 ? layout.keyRow1Y : layout.keyRow2Y; }

// The pool holds each letter once, so a known letter that repeats, or one the pool lacks, is
// simply not found the second time. Indices outside the word are skipped.
std::string decoyAlphabet(const std::string& word, const std::vector<int>& knownIndices) {
    std::string pool = kKeyAlphabet;
    for (int i : knownIndices) {
        if (i < 0 || i >= static_cast<int>(word.size())) continue;
        const char c = static_cast<char>(std::tolower(static_cast<unsigned char>(word[i])));
        const size_t at = pool.find(c);
        if (at != std::string::npos) pool.erase(at, 1);
    }
    return pool;
}

// Draws without putting back, so no letter comes twice if the pool has no repeats. A pool smaller
// than count gives a shorter result.
std::vector<char> drawKeyLetters(std::string pool, std::mt19937& rng, int count) {
    std::vector<char> out;
    for (int i = 0; i < count && !pool.empty(); ++i) {
        std::uniform_int_distribution<int> pick(0, static_cast<int>(pool.size()) - 1);
        const int at = pick(rng);
        out.push_back(pool[at]);
        pool.erase(static_cast<size_t>(at), 1);
    }
    return out;
}

// Centres the word in the first row of 8 keys: 4 letters take keys 2 to 5, and 5 letters take 1 to
// 5, with the spare key on the right. More than 8 letters don't fit the row.
int tutorialKeyIndex(int letters, int j) { return (8 - letters) / 2 + j; }

// Each letter found is used up, so "noon" needs two n and two o among the saved letters. The
// comparison is case-sensitive.
bool savedLayoutCoversWord(const std::string& savedLetters, const std::string& word) {
    std::string left = savedLetters;
    for (char c : word) {
        const size_t at = left.find(c);
        if (at == std::string::npos) return false;
        left.erase(at, 1);
    }
    return true;
}

bool savedLayoutWellFormed(const std::string& savedLetters, const std::vector<int>& states) {
    return savedLetters.size() >= 16 && states.size() >= 32;
}

// Exposed wins over removed, and only an exposed key saves its position. A key that was moved but
// not exposed is saved as free with -1.
KeySave keySaveFor(bool exposed, bool removed, int movedPosition) {
    if (exposed) return {KEY_STATE_EXPOSED, movedPosition};
    if (removed) return {KEY_STATE_REMOVED, -1};
    return {KEY_STATE_FREE, -1};
}

float numberLabelOffset(bool small) { return 0.28f * slotMetrics(small).pitch; }

float numberLabelSize(bool small) { return small ? 12.0f : 16.0f; }

EmojiRow emojiRowFor(int n) {
    switch (n) {
        case 1: return {0, 1.3f};
        case 2: return {200, 1.0f};
        case 3: return {175, 0.85f};
        case 4: return {130, 0.65f};
        case 5: return {100, 0.55f};
        default: return {90, 0.5f};
    }
}

// The integer n / 2 is wanted: odd counts put the middle picture on the centre, even counts
// straddle it. In a box 600 wide, three stand at 125, 300 and 475, and two at 200 and 400.
float emojiX(int n, int i, float boxWidth) {
    const float c = emojiRowFor(n).spacing;
    const float e = boxWidth / 2 - c * static_cast<float>(n / 2);
    return n % 2 == 1 ? e + c * i : e + c / 2 + c * i;
}

float pictureFitScale(float contentMax, float targetUnits) { return contentMax > 0 ? targetUnits / contentMax : 1.0f; }

EmojiFit emojiFit(int n, float boxWidth, float boxHeight, float margin) {
    EmojiFit f;
    if (n <= 0) return f;
    const EmojiRow row = emojiRowFor(n);
    // The height limits the size first, because the room for spacing below depends on the final
    // picture size.
    f.size = std::min(kEmojiUnits * row.scale, boxHeight - 2 * margin);
    f.spacing = row.spacing;
    if (n > 1) {
        // The widest spacing between centres that keeps the outer pictures inside the margins. One
        // picture has no spacing, and n > 1 also avoids dividing by zero.
        const float room = (boxWidth - 2 * margin - f.size) / float(n - 1);
        if (room < f.spacing) f.spacing = room;
        // Never closer than touching: shrink the pictures instead.
        if (f.spacing < f.size) {
            // Edge to edge, the pictures fill the inner width exactly: five in a box 440 wide with
            // margin 20 become 80 each, spaced 80.
            f.size = (boxWidth - 2 * margin) / float(n);
            f.spacing = f.size;
        }
    }
    return f;
}

float emojiX(int n, int i, float boxWidth, float c) {
    const float e = boxWidth / 2 - c * static_cast<float>(n / 2);
    return n % 2 == 1 ? e + c * i : e + c / 2 + c * i;
}

bool lyricsUseOddBox(int lines) { return lines % 2 == 1; }

std::vector<float> lyricsRules(float h, int rules) {
    // The art rules its boxes from 22 below the top to 28 above the bottom, the last rule on the
    // lower edge of that band, each line 2 above its slot.
    std::vector<float> out;
    const float top = 22, bottom = h - 28;
    // Positions are measured from the top and turned into heights from the bottom by h - (...).
    // With h = 250 and 4 rules the band is 22 to 222, and the results are 180, 130, 80 and 30.
    for (int i = 0; i < rules; ++i) out.push_back(h - (top + (bottom - top) * float(i + 1) / float(rules) - 2));
    return out;
}

std::vector<float> lyricsBaselines(float h, int rules, int lines) {
    std::vector<float> all = lyricsRules(h, rules);
    // Must come before the iterator arithmetic, which would run outside the list with more lines
    // than rules.
    if (lines <= 0 || lines > rules) return {};
    // Centres the lines among the rules, with an odd leftover going above: 2 lines on 5 rules use
    // rules 2 and 3, leaving two free above and one below.
    const int first = (rules - lines + 1) / 2;
    return std::vector<float>(all.begin() + first, all.begin() + first + lines);
}

float fitFontSize(float start, float floor, float step, float innerWidth, float innerHeight, int maxLines,
                  const std::function<TextBlock(float)>& measure) {
    // Tries sizes downwards and takes the first that fits: from 40 to 20 by 5 it measures 40, 35,
    // 30 and 25. The floor is returned unmeasured, so text at that size may still overflow. step
    // must be positive or the loop may not end.
    for (float size = start; size > floor; size -= step) {
        const TextBlock b = measure(size);
        if (b.width <= innerWidth && b.height <= innerHeight && (maxLines <= 0 || b.lines <= maxLines)) return size;
    }
    return floor;
}

std::string puzzleTypeName(int clueType) {
    if (clueType == 0) return "Text";
    if (clueType == 2) return "Emoji";
    return "Image";
}

std::vector<SlideStep> captionSlideSteps() {
    const float f = 1.0f / 30.0f;
    // The absolute step to 0 makes the path independent of the start: then 320, 357, 346, 324,
    // 297, 286, 294, and the last step sets 320 outright.
    return {{false, 21, f}, {true, 0, f},    {false, 320, 0.1f}, {false, 37, f}, {false, -11, f},
            {false, -22, f}, {false, -27, f}, {false, -11, f},   {false, 8, f},  {true, 320, f}};
}

std::vector<SlideStep> boxSlideSteps() {
    const float f = 1.0f / 30.0f;
    // From 320 the steps run to -74, then jump to 333. The six after that sum to -13, so the slide
    // ends at 320 from any start.
    return {{false, -16, f}, {false, -75, f}, {false, -100, f}, {false, -107, f}, {false, -96, f},
            {true, 333, f},  {false, -27, f}, {false, -16, f},  {false, 27, f},   {false, 16, f},
            {false, -3, f},  {false, -10, f}};
}

// An absolute step discards everything before it, so only the steps after the last one affect the
// end. With no steps x comes back unchanged.
float slideEnd(float x, const std::vector<SlideStep>& steps) {
    for (const SlideStep& s : steps) x = s.absolute ? s.value : x + s.value;
    return x;
}

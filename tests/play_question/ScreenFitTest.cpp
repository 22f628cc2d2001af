// ScreenFitTest.cpp: what a player sees of the question screen, checked on its pixels on screen
// types 0 and 2 at both art scales: pictures show inside their frames, emoji rows and clue texts
// stay inside their boxes, lyric lines sit on the rules, slots and the hint tutorial's bubble stay
// on screen and off the answer.
#include <filesystem>
#include <functional>

#include "QuestionFixture.h"

namespace {

struct Rect {
    float l = 0, b = 0, r = 0, t = 0;
    float w() const { return r - l; }
    float h() const { return t - b; }
    Rect inset(float d) const { return {l + d, b + d, r - d, t - d}; }
    bool contains(const Rect& o) const { return o.l >= l && o.r <= r && o.b >= b && o.t <= t; }
    bool overlaps(const Rect& o) const { return o.l < r && l < o.r && o.b < t && b < o.t; }
};

std::ostream& operator<<(std::ostream& os, const Rect& q) {
    return os << "[" << q.l << ".." << q.r << " x " << q.b << ".." << q.t << "]";
}

// The node's content rectangle in design units (world space).
Rect worldRect(eng::Node* n) {
    const eng::Size s = n->getContentSize();
    Rect q{1e9f, 1e9f, -1e9f, -1e9f};
    for (eng::Vec2 c : {eng::Vec2(0, 0), eng::Vec2(s.width, 0), eng::Vec2(0, s.height), eng::Vec2(s.width, s.height)}) {
        const eng::Vec2 w = n->convertToWorldSpace(c);
        q.l = std::min(q.l, w.x), q.r = std::max(q.r, w.x), q.b = std::min(q.b, w.y), q.t = std::max(q.t, w.y);
    }
    return q;
}

struct Rgb {
    int r, g, b;
};
bool whiteish(Rgb p) { return p.r > 228 && p.g > 228 && p.b > 228; }
bool dark(Rgb p) { return p.r < 100 && p.g < 100 && p.b < 100; }

// A screenshot, read in design units.
class Shot {
public:
    Shot(const std::string& path, float designWidth, float designHeight) : dh_(designHeight) {
        s_ = IMG_Load(path.c_str());
        if (s_) k_ = float(s_->w) / designWidth;
    }
    ~Shot() {
        if (s_) SDL_FreeSurface(s_);
    }
    bool ok() const { return s_ != nullptr; }
    Rgb at(int px, int py) const {
        px = std::clamp(px, 0, s_->w - 1), py = std::clamp(py, 0, s_->h - 1);
        const Uint8* row = static_cast<const Uint8*>(s_->pixels) + py * s_->pitch;
        Uint32 v = 0;
        std::memcpy(&v, row + px * s_->format->BytesPerPixel, s_->format->BytesPerPixel);
        Uint8 r, g, b;
        SDL_GetRGB(v, s_->format, &r, &g, &b);
        return {r, g, b};
    }
    // Share of the rectangle's pixels that the predicate holds for.
    float share(const Rect& q, const std::function<bool(Rgb)>& pred) const {
        int n = 0, all = 0;
        each(q, [&](int, int, Rgb p) { ++all, n += pred(p); });
        return all ? float(n) / float(all) : 0.0f;
    }
    int count(const Rect& q, const std::function<bool(Rgb)>& pred) const {
        int n = 0;
        each(q, [&](int, int, Rgb p) { n += pred(p); });
        return n;
    }
    // The bounding rectangle (design units) of the pixels of q the predicate holds for.
    Rect bounds(const Rect& q, const std::function<bool(Rgb)>& pred) const {
        Rect out{1e9f, 1e9f, -1e9f, -1e9f};
        each(q, [&](int px, int py, Rgb p) {
            if (!pred(p)) return;
            const float x = px / k_, y = dh_ - py / k_;
            out.l = std::min(out.l, x), out.r = std::max(out.r, x), out.b = std::min(out.b, y), out.t = std::max(out.t, y);
        });
        return out;
    }
    // Pixel counts per design-unit row band [y0, y1) of q.
    int rowsCount(const Rect& q, float y0, float y1, const std::function<bool(Rgb)>& pred) const {
        return count(Rect{q.l, y0, q.r, y1}, pred);
    }

private:
    void each(const Rect& q, const std::function<void(int, int, Rgb)>& f) const {
        const int x0 = std::max(0, int(q.l * k_)), x1 = std::min(s_->w, int(q.r * k_));
        const int y0 = std::max(0, int((dh_ - q.t) * k_)), y1 = std::min(s_->h, int((dh_ - q.b) * k_));
        for (int py = y0; py < y1; ++py)
            for (int px = x0; px < x1; ++px) f(px, py, at(px, py));
    }
    SDL_Surface* s_ = nullptr;
    float k_ = 1, dh_ = 0;
};

std::string shotDir() {
    std::string d = std::string(TAVORA_RESOURCE_DIR) + "/../question-shots/fit/";
    std::filesystem::create_directories(d);
    return d;
}

}  // namespace

class ScreenFit : public QuestionTest, public ::testing::WithParamInterface<std::pair<int, int>> {
protected:
    void begin(bool tutorialDone = true) {
        start(float(GetParam().first), float(GetParam().second), tutorialDone);
        const eng::Size v = eng::Director::getInstance()->getVisibleSize();
        W = v.width, H = v.height;
        tag = "type" + std::to_string(int(MpbGame::getInstance()->getScreenType())) + "-w" +
              std::to_string(GetParam().first > 800 ? 1600 : 800) + "-";
    }
    // Opens a word, lets the entry run, saves and reads the screenshot.
    std::unique_ptr<Shot> open(int word, const std::string& name, float wait = 2.5f) {
        run("question open " + std::to_string(word));
        run("step " + std::to_string(wait));
        const std::string path = shotDir() + tag + name + ".png";
        run("shot " + path);
        auto s = std::make_unique<Shot>(path, W, H);
        EXPECT_TRUE(s->ok()) << path;
        return s;
    }
    float W = 640, H = 1136;
    std::string tag;
};

TEST_P(ScreenFit, PicturesShowInsideTheirFrames) {
    begin();
    struct Case {
        int word;
        const char* name;
    } cases[] = {{1, "picture"}, {8, "gif"}, {9, "crossfade"}};
    for (const Case& c : cases) {
        std::unique_ptr<Shot> s = open(c.word, c.name);
        if (!s->ok()) return;
        ClueView& clue = screen()->getClue();
        const Rect frame = worldRect(clue.activeBox());
        // The middle of the frame is picture, not the frame's white.
        const float cx = (frame.l + frame.r) / 2, cy = (frame.b + frame.t) / 2, half = frame.h() * 0.18f;
        const Rect middle{cx - half, cy - half, cx + half, cy + half};
        EXPECT_GT(s->share(middle, [](Rgb p) { return !whiteish(p); }), 0.9f) << c.name << " " << tag << frame;
        // The picture stays inside the frame: its edge is still frame.
        const Rect edge{frame.l + 2, frame.b + frame.h() * 0.4f, frame.l + 4, frame.t - frame.h() * 0.4f};
        EXPECT_GT(s->share(edge, whiteish) + s->share(edge, [](Rgb p) { return p.r < 240 && p.r > 150 && p.b > 150; }), 0.5f)
            << c.name;
        run("question close");
    }
}

TEST_P(ScreenFit, EmojiRowsStayInsideTheBoxApart) {
    begin();
    for (int word : {4, 5, 6, 7}) {  // one, two, five and seven pictures
        std::unique_ptr<Shot> s = open(word, "emoji-" + std::to_string(word));
        if (!s->ok()) return;
        ClueView& clue = screen()->getClue();
        const Rect box = worldRect(clue.emojiBox());
        const auto& e = clue.emojiSprites();
        ASSERT_FALSE(e.empty());
        std::vector<Rect> rects;
        for (const auto& sp : e) rects.push_back(worldRect(sp.get()));
        for (size_t i = 0; i < rects.size(); ++i) {
            EXPECT_TRUE(box.inset(6).contains(rects[i])) << word << " picture " << i << " " << rects[i] << " box " << box;
            if (i > 0) EXPECT_FALSE(rects[i - 1].overlaps(rects[i])) << word << " pictures " << i - 1 << " and " << i;
            // Its middle is drawn in colour.
            const Rect mid{(rects[i].l + rects[i].r) / 2 - 3, (rects[i].b + rects[i].t) / 2 - 3,
                           (rects[i].l + rects[i].r) / 2 + 3, (rects[i].b + rects[i].t) / 2 + 3};
            EXPECT_LT(s->share(mid, whiteish), 0.2f) << word << " picture " << i << " not visible";
        }
        // Nothing coloured on the box's inner edges.
        const Rect left{box.l + 10, box.b + 30, box.l + 15, box.t - 30}, right{box.r - 15, box.b + 30, box.r - 10, box.t - 30};
        EXPECT_GT(s->share(left, whiteish), 0.95f) << word << " spills left";
        EXPECT_GT(s->share(right, whiteish), 0.95f) << word << " spills right";
        run("question close");
    }
}

TEST_P(ScreenFit, ClueTextsKeepAMarginInsideTheirBoxes) {
    begin();
    for (int word : {0, 13}) {  // a short text and one of 88 characters
        std::unique_ptr<Shot> s = open(word, "text-" + std::to_string(word));
        if (!s->ok()) return;
        ClueView& clue = screen()->getClue();
        const Rect box = worldRect(clue.textBox());
        const float margin = 12 * box.h() / clue.textBox()->getContentSize().height;
        EXPECT_TRUE(box.inset(margin).contains(worldRect(clue.clueText()))) << word << " label " << worldRect(clue.clueText());
        // Dark text on the white box; the dark screen shows through the box's rounded corners,
        // so they are left out.
        const Rect a = s->bounds(Rect{box.l + 3, box.b + 30, box.r - 3, box.t - 30}, dark);
        const Rect b = s->bounds(Rect{box.l + 30, box.b + 3, box.r - 30, box.t - 3}, dark);
        const Rect ink{std::min(a.l, b.l), std::min(a.b, b.b), std::max(a.r, b.r), std::max(a.t, b.t)};
        ASSERT_LT(ink.l, ink.r) << word << " no text drawn";
        EXPECT_TRUE(box.inset(margin).contains(ink)) << word << " text pixels " << ink << " box " << box;
        EXPECT_LE(clue.clueText()->getStringNumLines(), 3) << word;
        run("question close");
    }
}

TEST_P(ScreenFit, LyricLinesSitOnTheRules) {
    begin();
    struct Case {
        int word, rules, lines;
    } cases[] = {{2, 4, 3}, {3, 5, 4}};
    for (const Case& c : cases) {
        std::unique_ptr<Shot> s = open(c.word, "lyrics-" + std::to_string(c.word));
        if (!s->ok()) return;
        ClueView& clue = screen()->getClue();
        eng::Node* boxNode = clue.activeBox();
        const Rect box = worldRect(boxNode);
        const float k = box.h() / boxNode->getContentSize().height;  // element and layer scale
        const auto text = [](Rgb p) { return p.r > 200 && p.g > 200 && p.b > 200; };
        const Rect ink = s->bounds(box.inset(-20), text);
        EXPECT_TRUE(box.inset(8 * k).contains(ink)) << c.word << " lyric pixels " << ink << " box " << box;
        const std::vector<float> rules = lyricsBaselines(boxNode->getContentSize().height, c.rules, c.lines);
        ASSERT_EQ(int(rules.size()), c.lines);
        const float pitch = (rules[0] - rules[1]) * k;
        const Rect band{box.l + 30 * k, box.b, box.r - 30 * k, box.t};
        for (size_t i = 0; i < rules.size(); ++i) {
            // A line written on its rule: its letters above the rule, only descenders below.
            const float y = box.b + rules[i] * k;
            const int above = s->rowsCount(band, y + 2 * k, y + 0.55f * pitch, text);
            const int below = s->rowsCount(band, y - 0.35f * pitch, y - 2 * k, text);
            EXPECT_GT(above, 3 * below + 10) << c.word << " line " << i << ": " << above << " above, " << below << " below";
        }
        run("question close");
    }
}

TEST_P(ScreenFit, SlotRowsStayOnScreen) {
    begin();
    std::unique_ptr<Shot> s = open(1, "slots-two-words");  // "ICE CREAM": eight letters and a space
    if (!s->ok()) return;
    for (const auto& slot : screen()->getAnswerKeys()) {
        const Rect q = worldRect(slot.get());
        EXPECT_GE(q.l, 0) << tag;
        EXPECT_LE(q.r, W) << tag;
    }
    const float y = worldRect(screen()->getAnswerKeys()[0].get()).b + 10;
    const Rect leftEdge{0, y, 3, y + 40}, rightEdge{W - 3, y, W, y + 40};
    EXPECT_EQ(s->count(leftEdge, whiteish), 0) << "a slot runs off the left edge";
    EXPECT_EQ(s->count(rightEdge, whiteish), 0) << "a slot runs off the right edge";
}

TEST_P(ScreenFit, HintTutorialBubbleLeavesTheAnswerFree) {
    begin(false);
    eng::SettingsStore::getInstance()->setIntegerForKey("tutorial-hint-show-next-qtest", 1);
    std::unique_ptr<Shot> s = open(0, "hint-tutorial", 3.0f);
    if (!s->ok()) return;
    GameLayer* g = screen();
    eng::Node* tip = g->getChildByName("hint-tutorial-tip");
    ASSERT_NE(tip, nullptr);
    const Rect bubble = worldRect(tip);
    EXPECT_TRUE((Rect{0, 0, W, H}).contains(bubble)) << bubble;
    for (const auto& slot : g->getAnswerKeys()) EXPECT_FALSE(bubble.overlaps(worldRect(slot.get()))) << "covers a slot";
    for (int i = 0; i < 3; ++i) EXPECT_FALSE(bubble.overlaps(worldRect(g->getHintButton(i)))) << "covers a hint button";
    eng::Node* text = tip->getChildByName("hint-tutorial-text");
    ASSERT_NE(text, nullptr);
    const Rect t = worldRect(text);
    EXPECT_TRUE(bubble.inset(8).contains(t)) << "text " << t << " bubble " << bubble;
    const Rect ink = s->bounds(t.inset(-6), dark);
    ASSERT_LT(ink.l, ink.r) << "no text drawn";
    // The body's white all round the text: it is not against an edge.
    const Rect above{ink.l, ink.t + 2, ink.r, ink.t + 8}, below{ink.l, ink.b - 8, ink.r, ink.b - 2};
    EXPECT_GT(s->share(above, whiteish), 0.9f) << "text against the bubble's top";
    EXPECT_GT(s->share(below, whiteish), 0.9f) << "text against the bubble's bottom";
    EXPECT_NE(g->getHintTutorialOk(), nullptr);
    EXPECT_TRUE((Rect{0, 0, W, H}).contains(worldRect(g->getHintTutorialOk())));
}

// Screen types 0 and 2 at the standard (w800) and the hd (w1600) art scale.
INSTANTIATE_TEST_SUITE_P(Frames, ScreenFit,
                         ::testing::Values(std::make_pair(640, 800), std::make_pair(640, 1136), std::make_pair(1280, 1600),
                                           std::make_pair(1280, 2272)));

// ClueDescriptionTest.cpp: a picture clue told in words, through touches and keys as a player
// gives them, checked in the `question state` answer and in the pixels of the frame.
#include <SDL.h>
#include <SDL_image.h>

#include <filesystem>

#include "QuestionFixture.h"

namespace {

const char* kPictureWords = "a pink square with pale stripes";
const char* kEmojiWords = "five coloured shapes in a row";

std::string shotPath(const std::string& name) {
    std::string d = std::string(TAVORA_RESOURCE_DIR) + "/../question-shots/";
    std::filesystem::create_directories(d);
    return d + name;
}

std::string replaced(std::string s, const std::string& from, const std::string& to) {
    s.replace(s.find(from), from.size(), to);
    return s;
}

}  // namespace

class ClueDescriptionTest : public QuestionTest {
protected:
    // The fixture's level, with words for the picture clue (1) and the five-emoji clue (6).
    void startWithDescriptions() {
        start(640, 1136);
        std::string one = replaced(kQuestionLevel, R"("image-category":"Desserts")",
                                   std::string(R"("image-category":"Desserts","image-description":")") + kPictureWords + "\"");
        one = replaced(one, R"("image-category":"Weather","number":7)",
                       std::string(R"("image-category":"Weather","number":7,"image-description":")") + kEmojiWords + "\"");
        std::string level = "[" + one;
        for (int i = 1; i < 10; ++i) level += "," + one;
        std::ofstream(dir + "res/puzzles/en_qtest.json", std::ios::binary | std::ios::trunc) << content::scrambled(level + "]");
        ASSERT_TRUE(PuzzleHelper::getInstance()->init("qtest", true));
    }

    // Opens a word and lets the entry animation finish.
    void open(int word) {
        run("question open " + std::to_string(word));
        run("step 2.5");
    }

    // The centre of the clue's box in design units (where a finger would rest).
    eng::Vec2 clueCentre() {
        eng::Node* box = screen()->getClue().activeBox();
        EXPECT_NE(box, nullptr);
        const eng::Size s = box->getContentSize();
        return box->convertToWorldSpace(eng::Vec2(s.width / 2, s.height / 2));
    }

    std::string at(const char* cmd, eng::Vec2 p) {
        return std::string(cmd) + " " + std::to_string(p.x) + " " + std::to_string(p.y);
    }

    bool shown() { return state()["descriptionShown"].GetBool(); }
};

TEST_F(ClueDescriptionTest, LongPressOnAPictureShowsItsWordsAndATapPutsThemAway) {
    startWithDescriptions();
    open(1);
    EXPECT_STREQ(state()["description"].GetString(), kPictureWords);
    EXPECT_FALSE(shown());

    const eng::Vec2 c = clueCentre();
    run(at("down", c));
    run("step 0.3");
    EXPECT_FALSE(shown()) << "not before the finger has rested half a second";
    run("step 0.3");
    EXPECT_TRUE(shown());
    run(at("up", c));
    EXPECT_TRUE(shown()) << "the words stay after the finger lifts";
    run("step 0.2");
    run("shot " + shotPath("type2-picture-description.png"));

    // What the player reads: the text, capitalised, inside its panel over the picture.
    ClueDescription& d = screen()->getClueDescription();
    EXPECT_EQ(d.label()->getString(), "A pink square with pale stripes");
    EXPECT_TRUE(d.panel()->isVisible());
    EXPECT_FLOAT_EQ(d.panel()->getPositionX(), 320);

    run(at("tap", c));
    EXPECT_FALSE(shown());
}

TEST_F(ClueDescriptionTest, ATapOrASlideDoesNotShowTheWords) {
    startWithDescriptions();
    open(1);
    const eng::Vec2 c = clueCentre();
    run(at("tap", c));
    run("step 1");
    EXPECT_FALSE(shown()) << "a quick tap";
    run(at("down", c));
    run(at("move", eng::Vec2(c.x + 80, c.y)));
    run("step 1");
    EXPECT_FALSE(shown()) << "a finger that slides away";
    run(at("up", eng::Vec2(c.x + 80, c.y)));
    // Outside the clue nothing starts.
    run("down 320 40");
    run("step 1");
    EXPECT_FALSE(shown());
    run("up 320 40");
}

TEST_F(ClueDescriptionTest, TabTogglesTheWordsOfPictureCluesOnly) {
    startWithDescriptions();
    open(0);  // a text clue
    EXPECT_STREQ(state()["description"].GetString(), "");
    run("key tab");
    EXPECT_FALSE(shown());
    run("question close");

    open(6);  // five emoji pictures
    EXPECT_STREQ(state()["description"].GetString(), kEmojiWords);
    run("key tab");
    EXPECT_TRUE(shown());
    run("key tab");
    EXPECT_FALSE(shown());
    run("key tab");
    EXPECT_TRUE(shown());
    // The next word starts with its own clue and no words over it.
    run("question close");
    open(1);
    EXPECT_FALSE(shown());
    EXPECT_STREQ(state()["description"].GetString(), kPictureWords);
    // A picture clue whose file carries no words has nothing to show.
    run("question close");
    open(12);
    EXPECT_STREQ(state()["description"].GetString(), "");
    run("key tab");
    EXPECT_FALSE(shown());
}

// Pixels, not node state: the words are light on the dark panel that covers the middle of the
// white frame, and no line runs out of the panel.
TEST_F(ClueDescriptionTest, TheWordsAreVisibleInsideTheirPanel) {
    startWithDescriptions();
    open(1);
    run("key tab");
    run("step 0.1");
    const std::string png = shotPath("type2-picture-description-pixels.png");
    run("shot " + png);
    SDL_Surface* raw = IMG_Load(png.c_str());
    ASSERT_NE(raw, nullptr) << IMG_GetError();
    SDL_Surface* s = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(raw);
    ASSERT_NE(s, nullptr);

    ClueDescription& d = screen()->getClueDescription();
    const eng::Size ps = d.panel()->getContentSize();
    const eng::Vec2 lo = d.panel()->convertToWorldSpace(eng::Vec2(0, 0));
    const eng::Vec2 hi = d.panel()->convertToWorldSpace(eng::Vec2(ps.width, ps.height));
    const eng::Size design = eng::Director::getInstance()->getDesignResolutionSize();
    const float k = s->w / design.width;  // pixels per design unit
    auto pixel = [&](int x, int y) {
        const Uint8* p = static_cast<Uint8*>(s->pixels) + y * s->pitch + x * 4;
        return std::array<int, 3>{p[0], p[1], p[2]};
    };
    int dark = 0, light = 0;
    const int x0 = int(lo.x * k) + 8, x1 = int(hi.x * k) - 8;
    const int y0 = s->h - int(hi.y * k) + 8, y1 = s->h - int(lo.y * k) - 8;  // PNG rows run top down
    ASSERT_LT(x0, x1);
    ASSERT_LT(y0, y1);
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            const auto c = pixel(x, y);
            if (c[0] < 60 && c[1] < 80 && c[2] < 100) ++dark;
            if (c[0] > 200 && c[1] > 200 && c[2] > 200) ++light;
        }
    const int area = (x1 - x0) * (y1 - y0);
    EXPECT_GT(light, area / 100) << "the text shows";
    EXPECT_GT(dark, area / 2) << "on the dark panel, not the white frame or the picture's pink";
    SDL_FreeSurface(s);

    // The laid-out text fits the panel.
    const eng::Size ls = d.label()->getContentSize();
    EXPECT_LE(ls.width, ps.width - 20);
    EXPECT_LE(ls.height, ps.height - 20);
}

// ClueScenarioTest.cpp: every clue kind on screen types 0, 1 and 2 (screenshots for review),
// the animated clue's loop and the release of the clue's textures on hide.
#include <filesystem>

#include "QuestionFixture.h"

namespace {

std::string shotDir() {
    std::string d = std::string(TAVORA_RESOURCE_DIR) + "/../question-shots/";
    // Creating a directory that already exists is not an error, so each screenshot may call this
    // again.
    std::filesystem::create_directories(d);
    return d;
}

// Looks for a loaded texture whose key ends in the given path, so callers need not know what
// precedes it. The length test must come first: the sizes are unsigned, and subtracting a longer
// suffix would wrap to a huge offset.
bool cached(const std::string& suffix) {
    for (const auto& k : eng::TextureCache::getInstance()->getLoadedTextureKeys())
        if (k.size() >= suffix.size() && k.compare(k.size() - suffix.size(), suffix.size(), suffix) == 0) return true;
    return false;
}

}  // namespace

// The parameter is a pair of screen type and frame height. Deriving from the fixture as well gives
// each run its own start() and temporary folder.
class ClueShots : public QuestionTest, public ::testing::WithParamInterface<std::pair<int, int>> {};

// Frame sizes of the three screen types: 640x800 (0), 640x960 (1), 640x1136 (2).
TEST_P(ClueShots, EveryClueKind) {
    const int type = GetParam().first;
    const int height = GetParam().second;
    start(640, float(height));
    // The type is worked out from the frame size inside start(), so this confirms that the height
    // really produces the screen type under test.
    ASSERT_EQ(MpbGame::getInstance()->getScreenType(), type);
    struct Shot {
        int word;
        const char* name;
        ClueView::Kind kind;
    } shots[] = {{0, "text", ClueView::Kind::TEXT},         {2, "lyrics-odd", ClueView::Kind::LYRICS_ODD},
                 {3, "lyrics-even", ClueView::Kind::LYRICS_EVEN}, {1, "picture-space", ClueView::Kind::PICTURE},
                 {4, "emoji-1", ClueView::Kind::EMOJI},    {5, "emoji-2", ClueView::Kind::EMOJI},
                 {6, "emoji-5", ClueView::Kind::EMOJI},    {7, "emoji-7", ClueView::Kind::EMOJI},
                 {8, "gif-midloop", ClueView::Kind::ANIMATION}, {9, "crossfade-midloop", ClueView::Kind::ANIMATION}};
    // Words are addressed by their position in the fixture's level, so reordering that level
    // breaks this table. The tags alternate letter index and number: word 3 gets 0,4,2,17, which
    // puts 4 on letter 0 and 17 on letter 2.
    for (const Shot& s : shots) {
        // Known letter 1 and crossword numbers on letters 0 and 2, as a crossing word gives them.
        run("question open " + std::to_string(s.word) + " known=1 tags=0," + std::to_string(s.word + 1) + ",2,17");
        // The entry slides must be over before positions are read; earlier, the box and caption
        // would not yet be at x = 320.
        run("step 2.5");
        GameLayer* g = screen();
        ASSERT_NE(g, nullptr);
        EXPECT_EQ(g->getClue().getKind(), s.kind) << s.name;
        eng::Node* box = g->getClue().activeBox();
        ASSERT_NE(box, nullptr);
        EXPECT_TRUE(box->isVisible()) << s.name;
        EXPECT_FLOAT_EQ(box->getPositionX(), 320) << s.name;
        EXPECT_FLOAT_EQ(g->getClue().activeCaption()->getPositionX(), 320) << s.name;
        if (s.kind == ClueView::Kind::EMOJI) {
            const auto& e = g->getClue().emojiSprites();
            ASSERT_FALSE(e.empty());
            // The row's centre is the midpoint of its outer pictures, which also works for one
            // picture, where front and back are the same sprite. 296 is half of the 592-wide box.
            const float mid = (e.front()->getPositionX() + e.back()->getPositionX()) / 2;
            EXPECT_FLOAT_EQ(mid, 296) << s.name;
        }
        if (s.kind == ClueView::Kind::ANIMATION) {
            // Mid-loop: frame 2 of 3 on top (the loop began 1.3 s after the clue was built).
            const auto& f = g->getClue().animationSprites();
            ASSERT_EQ(f.size(), 3u);
            // One running action shows that the loop is still going when the screenshot is taken.
            EXPECT_EQ(g->getClue().animationFrame()->getNumberOfRunningActions(), 1u);
        }
        run("shot " + shotDir() + "type" + std::to_string(type) + "-" + s.name + ".png");
        run("question close");
    }
}

INSTANTIATE_TEST_SUITE_P(ScreenTypes, ClueShots,
                         ::testing::Values(std::make_pair(0, 800), std::make_pair(1, 960), std::make_pair(2, 1136)));

// Words 2 and 3 have the hint type "text", as word 0 does, but their texts start with a carriage
// return and hold three and four lines. The odd count must select one lyrics box and the even
// count the other.
TEST_F(QuestionTest, LyricsChooseTheBoxByTheirLineCount) {
    start(640, 1136);
    run("question open 2");
    EXPECT_EQ(screen()->getClue().getKind(), ClueView::Kind::LYRICS_ODD);
    EXPECT_EQ(screen()->getClue().clueText()->getStringNumLines(), 3);
    EXPECT_STREQ(screen()->getClue().clueText()->getParent()->getClassName(), "Sprite");
    run("question close");
    run("question open 3");
    EXPECT_EQ(screen()->getClue().getKind(), ClueView::Kind::LYRICS_EVEN);
    EXPECT_EQ(screen()->getClue().clueText()->getStringNumLines(), 4);
    run("question close");
    run("question open 0");
    EXPECT_EQ(screen()->getClue().getKind(), ClueView::Kind::TEXT);
    EXPECT_EQ(screen()->getClue().clueText()->getTextColor().r, 0);
}

TEST_F(QuestionTest, HardCutLoopShowsOneFrameAtATime) {
    start(640, 1136);
    run("question open 8");  // three frames of 0.5 s
    run("step 1.4");         // the loop started at 1.3 s
    const auto& f = screen()->getClue().animationSprites();
    ASSERT_EQ(f.size(), 3u);
    // Gives the index of the visible frame only when exactly one is visible. A blank moment or two
    // overlapping frames gives -1 and fails the comparison.
    auto shown = [&] {
        int n = 0, which = -1;
        for (size_t i = 0; i < f.size(); ++i)
            if (f[i]->isVisible()) ++n, which = int(i);
        return n == 1 ? which : -1;
    };
    // The loop is 0.1 s old here. Steps of 0.5 s then sample it at 0.6, 1.1 and 1.6 s, always 0.1
    // s past a change and so clear of the boundaries. At 1.6 s the 1.5 s loop has wrapped to frame
    // 0.
    EXPECT_EQ(shown(), 0);
    run("step 0.5");
    EXPECT_EQ(shown(), 1);
    run("step 0.5");
    EXPECT_EQ(shown(), 2);
    run("step 0.5");
    EXPECT_EQ(shown(), 0) << "the loop repeats";
    EXPECT_EQ(screen()->getClue().animationFrame()->getChildByName("cover"), nullptr);
}

// Each part first checks that the texture is cached while the word is open. Without that, a
// misspelt path would make the later "not cached" check pass for nothing.
TEST_F(QuestionTest, HidingReleasesTheClueTextures) {
    start(640, 1136);
    run("question open 1");  // the picture
    EXPECT_TRUE(cached("puzzles/images/pic1.png"));
    run("step 2.5");
    run("question close");
    EXPECT_FALSE(cached("puzzles/images/pic1.png"));
    EXPECT_TRUE(screen()->getClue().getTextureKeys().empty());

    run("question open 7");  // seven emoji
    EXPECT_TRUE(cached("puzzles/emojis/e7.png"));
    run("step 2.5");
    run("question close");
    // All seven keys are checked, so releasing only some of the row's pictures is caught.
    for (int i = 1; i <= 7; ++i) EXPECT_FALSE(cached("puzzles/emojis/e" + std::to_string(i) + ".png")) << i;

    run("question open 9");  // animation frames
    run("step 2");
    EXPECT_TRUE(cached("puzzles/images/f3.png"));
    run("question close");
    EXPECT_FALSE(cached("puzzles/images/f1.png"));
    EXPECT_FALSE(cached("puzzles/images/f3.png"));
}

TEST_F(QuestionTest, MissingPictureShowsTheErrorPicture) {
    start(640, 1136);
    // Word 12 names missing.png, which the fixture never writes. The single key shows that the
    // error picture takes its place and is tracked like any other clue texture.
    run("question open 12");
    const auto keys = screen()->getClue().getTextureKeys();
    ASSERT_EQ(keys.size(), 1u);
    EXPECT_NE(keys[0].find("img_err.webp"), std::string::npos);
}

// PreparedScenesTest.cpp: the player's ways into the lobby, the level selection and the
// achievements prepare the next screen over the frames before it shows (on a renderer that
// draws only what changed): the frame that shows it makes no texture and draws next to nothing
// again, and a button's own animation is not made longer by it.
#include <cmath>
#include <functional>
#include <memory>

#include "MenuFixture.h"
#include "app/SceneHooks.h"
#include "engine/render/OffscreenRenderer.h"
#include "engine/render/ScenePreparer.h"
#include "engine/render/Texture2D.h"
#include "menus/LobbyRules.h"
#include "rewards/AchievementsScene.h"

namespace {

class PreparedScenesTest : public MenuTest {
protected:
    void SetUp() override {
        MenuTest::SetUp();
        if (HasFatalFailure()) return;
        offscreen = eng::OffscreenRenderer::create(640, 1136);
        ASSERT_TRUE(offscreen);
        offscreen->setPartialRedrawEnabled(true);
        eng::Director::getInstance()->setRenderer(offscreen.get());
    }
    void TearDown() override {
        eng::Director::getInstance()->reset();
        eng::Director::getInstance()->setRenderer(nullptr);
        offscreen.reset();
        MenuTest::TearDown();
    }

    struct Shown {
        int frames = -1;          // frames from the request to the one that showed the scene
        long textures = 0;        // textures made by that frame
        uint64_t redrawn = 0;     // pixels it drew again (a copy of the prepared picture aside)
    };
    // Steps frame by frame until the running scene has the tag, watching the frame that shows it
    // (the screen it leaves held meanwhile, so the textures counted are only the ones made).
    Shown stepUntil(int tag, int most) {
        Shown s;
        eng::Ptr<eng::Scene> leaving(running());
        for (int f = 1; f <= most; ++f) {
            const long before = static_cast<long>(eng::Texture2D::liveCount());
            const uint64_t redrawn = offscreen->stats().redrawnPixels;
            step();
            if (running() && running()->getTag() == tag) {
                s.frames = f;
                s.textures = static_cast<long>(eng::Texture2D::liveCount()) - before;
                s.redrawn = offscreen->stats().redrawnPixels - redrawn;
                return s;
            }
        }
        return s;
    }
    std::unique_ptr<eng::OffscreenRenderer> offscreen;
};

TEST_F(PreparedScenesTest, TheFrameThatShowsTheNextScreenOnlyCopiesWhatWasPreparedForIt) {
    const int most = eng::ScenePreparer::framesFor(offscreen->getFrameSize());
    const int xAnimFrames = static_cast<int>(std::ceil(8.0f / 30 * 60));
    struct Way {
        const char* name;
        bool firstRun;  // the lobby greets with its first-run hint
        int tag;
        std::function<void()> start;  // from a settled screen of its own
        int latest;                   // frames the screen may take to show (-1: entryFrames)
        bool movesIn = false;         // its first frame already moves things: drawn again there
    };
    int entryFrames = 0;  // the lobby tiles' animation, once a tile is tapped
    const Way ways[] = {
        {"the level screen's close button", false, LobbyScene::kSceneTag,
         [this] {
             LevelScene* s = runLevels();
             ASSERT_NE(s, nullptr);
             step(1.3f);
             tap(world(s->getCloseButton()));
         },
         // As before: when the button's animation ends, the preparation running under it.
         std::max(most, xAnimFrames) + 1},
        // Prepared under the tiles' animation: shown when it ends, not later.
        {"a category tile in the lobby", false, LevelScene::kSceneTag,
         [this, &entryFrames] {
             LobbyScene* l = runLobby();
             ASSERT_NE(l, nullptr);
             step(1.0f);
             const std::string id = MpbGame::getStartingCategories().front();
             ASSERT_NE(l->tileFor(id), nullptr);
             tap(world(l->tileFor(id)));
             entryFrames = static_cast<int>(std::ceil((l->getLastEntryDelay() + LobbyRules::kEntrySceneDelay) * 60)) + 1;
         },
         -1, true},
        {"the achievements from the lobby", false, AchievementsScene::kSceneTag,
         [this] {
             ASSERT_NE(runLobby(), nullptr);
             step(1.0f);
             SceneHooks::get().requestAchievements();
         },
         most},
        {"the back key of the achievements", false, LobbyScene::kSceneTag,
         [this] {
             SceneHooks::get().requestAchievements();
             step(1.0f);
             ASSERT_EQ(running()->getTag(), AchievementsScene::kSceneTag);
             back();
         },
         most},
        // Its hint shades the whole lobby: made with the lobby, it is in the prepared picture.
        {"the first-run lobby from the level screen", true, LobbyScene::kSceneTag,
         [this] {
             LevelScene* s = runLevels();
             ASSERT_NE(s, nullptr);
             step(1.3f);
             game()->setTutorialNeeded(TUTORIAL_TIME_FIRST, true);
             tap(world(s->getCloseButton()));
         },
         std::max(most, xAnimFrames) + 1},
    };
    for (const Way& w : ways) {
        SCOPED_TRACE(w.name);
        pastTutorial();
        w.start();
        if (HasFatalFailure()) return;
        ASSERT_NE(running()->getTag(), w.tag) << "shown at once, unprepared";
        const int latest = w.latest >= 0 ? w.latest : entryFrames;
        const Shown s = stepUntil(w.tag, latest + 5);
        ASSERT_GT(s.frames, 0) << "never shown";
        EXPECT_LE(s.frames, latest);
        EXPECT_EQ(s.textures, 0);
        if (!w.movesIn) EXPECT_LT(s.redrawn, uint64_t(640) * 1136 / 10);
        EXPECT_EQ(eng::ScenePreparer::preparing(), nullptr);
        if (w.firstRun) {
            ASSERT_NE(layer<LobbyScene>(), nullptr);
            EXPECT_NE(layer<LobbyScene>()->getChildByName("tutorial-category"), nullptr);
        }
    }
}

}  // namespace

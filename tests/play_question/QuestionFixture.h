// QuestionFixture.h: a running scene on the offscreen renderer with the built art, a level of
// our own (every clue kind) and the `question` automation command behind a script driver.
#pragma once
#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include <SDL.h>
#include <SDL_image.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "app/MpbGame.h"
#include "app/ScreenClass.h"
#include "content/PuzzleHelper.h"
#include "content/format/Scramble.h"
#include "engine/automation/ScriptDriver.h"
#include "engine/core/Clock.h"
#include "engine/core/Director.h"
#include "engine/core/Random.h"
#include "engine/core/Scene.h"
#include "engine/render/OffscreenRenderer.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/render/TextureCache.h"
#include "engine/services/FileUtils.h"
#include "engine/services/MessageBox.h"
#include "engine/services/SettingsStore.h"
#include "platform/PlatformBridge.h"
#include "play/GameLayer.h"
#include "play/QuestionAutomation.h"
#include "platform/PlatformSide.h"
#include "platform/RecordingPlatform.h"

// The level: one word per clue kind, plus words for slot sizes and spaces.
inline const char* kQuestionLevel = R"([
 {"word":"BEAR","hint-type":"text","hint-text":"A large furry animal that sleeps all winter","image-category":"Animals","number":1},
 {"word":"ICE CREAM","hint-type":"image","images":["pic1.png"],"image-category":"Desserts","number":2},
 {"word":"STAR","hint-type":"text","hint-text":"\rTwinkle twinkle little light\nHow I wonder what you are\nUp above the world so high","image-category":"Nursery rhyme","number":3},
 {"word":"SONG","hint-type":"text","hint-text":"\rSing a line\nSing it twice\nSing it slow\nSing it nice","image-category":"Lyrics","number":4},
 {"word":"SUN","hint-type":"emojis","images":["e1.png"],"image-category":"Sky","number":5},
 {"word":"MOON","hint-type":"emojis","images":["e1.png","e2.png"],"image-category":"Sky","number":6},
 {"word":"RAIN","hint-type":"emojis","images":["e1.png","e2.png","e3.png","e4.png","e5.png"],"image-category":"Weather","number":7},
 {"word":"STORM","hint-type":"emojis","images":["e1.png","e2.png","e3.png","e4.png","e5.png","e6.png","e7.png"],"image-category":"Weather","number":8},
 {"word":"CAT","hint-type":"gif","images":["f1.png","f2.png","f3.png"],"hint-text":[0.5,0.5,0.5],"image-category":"Pets","number":9},
 {"word":"DOG","hint-type":"movie","images":["f1.png","f2.png","f3.png"],"image-category":"Pets","number":10},
 {"word":"ELEPHANTS","hint-type":"text","hint-text":"Big grey animals with trunks","image-category":"Animals","number":11},
 {"word":"DINOSAUR","hint-type":"text","hint-text":"Extinct giant reptile","image-category":"Animals","number":12},
 {"word":"ZEBRA","hint-type":"image","images":["missing.png"],"image-category":"Animals","number":13},
 {"word":"PLANETS","hint-type":"text","hint-text":"Worlds that circle a star, like Mars and Venus, seen at night as bright wandering lights","image-category":"Space","number":14}
])";

// Base for tests that drive the question screen by text commands. A test calls start() first, then
// sends commands with run(), reads the answers or looks at screen(), and TearDown() undoes the
// global setup. Much of the engine is reached through shared instances that outlive a test, so
// start() sets their state again each time.
class QuestionTest : public ::testing::Test {
protected:
    // Left empty because the frame size differs per test; nothing works until the test itself
    // calls start().
    void SetUp() override {}

    // Frame in pixels; the screen class follows from it as at start.
    void start(float w, float h, bool tutorialDone = true) {
        // mkdtemp replaces the X's in place, so this must be a writable array and not a pointer to
        // a literal. A fresh folder per test keeps saved settings from carrying over.
        char tmpl[] = "/tmp/tavora-question-XXXXXX";
        const char* d = ::mkdtemp(tmpl);
        ASSERT_NE(d, nullptr);
        dir = std::string(d) + "/";
        // The folders must exist before the pictures are written, since saving a PNG does not
        // create them.
        std::filesystem::create_directories(dir + "res/puzzles/images");
        std::filesystem::create_directories(dir + "res/puzzles/emojis");
        writePictures();
        std::string level = std::string("[") + kQuestionLevel;
        // The level text is itself an array, so the file becomes an array of ten identical levels,
        // each with the same 14 words.
        for (int i = 1; i < 10; ++i) level += std::string(",") + kQuestionLevel;
        level += "]";
        // The unnamed stream is closed at the end of this statement, so the data is on disk before
        // init() reads it.
        std::ofstream(dir + "res/puzzles/en_qtest.json", std::ios::binary) << content::scrambled(level);

        auto* fu = eng::FileUtils::getInstance();
        fu->setResourceRoot(TAVORA_RESOURCE_DIR);
        fu->setWritablePath(dir);
        ScreenClass c = classifyScreen(w, h, 2);
        // The temporary folder is listed ahead of the art folders, so the test's level and
        // pictures come first in the search.
        fu->setSearchPaths({dir + "res/", c.folder, "common"});
        ASSERT_TRUE(eng::SettingsStore::getInstance()->open(dir + "settings.db"));
        eng::MessageBox::setHeadless(true);
        // With virtual time the clock does not follow real time, so tests can place checks between
        // animation steps. Together with the fixed seed this makes runs repeatable.
        eng::Clock::getInstance().setVirtual(true);
        eng::Random::seed(11);
        setPlatformSide(nullptr);
        installBridgeCallbacks();  // as the program does at start
        // The recorder is shared by all tests, so calls left from an earlier one must be dropped.
        RecordingPlatform::shared().clear();
        MpbGame* game = MpbGame::getInstance();
        game->setScreenType(c.type);
        game->isTallScreen = c.tall;
        game->setHD(c.hd);
        game->setSoundEnabled(false);
        renderer = eng::OffscreenRenderer::create(int(w), int(h));
        ASSERT_TRUE(renderer);
        eng::Director* dr = eng::Director::getInstance();
        // The director gets a plain pointer; the fixture keeps ownership and must detach it before
        // the renderer is destroyed.
        dr->setRenderer(renderer.get());
        dr->setFrameSize(eng::Size(w, h));
        dr->setDesignResolutionSize(c.designWidth, c.designHeight);
        dr->setContentScaleFactor(c.contentScale);
        auto* sc = eng::SpriteFrameCache::getInstance();
        // The atlases are found through the search paths, so this has to come after they are set.
        for (int i = 0; i < 4; ++i)
            ASSERT_TRUE(sc->addSpriteFramesWithFile("game-" + std::to_string(i) + ".plist", "game-" + std::to_string(i) + ".png"));
        PuzzleHelper* ph = PuzzleHelper::getInstance();
        // Set before the level is loaded and the scene runs, so the tutorial state is already in
        // place when a word is opened.
        if (tutorialDone) ph->setTutorialHintShown();
        ASSERT_TRUE(ph->init("qtest", true));
        // Tests pick words by index, so a changed word count stops the setup here and not in some
        // distant check.
        ASSERT_EQ(ph->getTotalWords(), 14);
        dr->runWithScene(eng::Scene::create());
        registerQuestionAutomation(driver);
        // The handler captures this and uses the renderer, so it is valid only while the fixture
        // lives.
        driver.setShotHandler([this](const std::string& p) { return renderer->savePng(p); });
        driver.stepFrame();
    }

    // The renderer is detached here because the fixture, which owns it, is destroyed right after.
    // The settings store is closed before its file is deleted. An empty dir means no folder was
    // made, and the error code keeps a failed removal from throwing.
    void TearDown() override {
        eng::Director::getInstance()->setRenderer(nullptr);
        eng::SettingsStore::destroyInstance();
        std::error_code ec;
        if (!dir.empty()) std::filesystem::remove_all(dir, ec);
    }

    // Draws a square for shape 0, a disc for 1 and a diamond for any other value, with transparent
    // pixels outside. A check pattern of cells size / 6 wide covers it, so size must be at least 6
    // to avoid dividing by zero.
    static void writePicture(const std::string& path, int size, Uint8 r, Uint8 g, Uint8 b, int shape) {
        SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, size, size, 32, SDL_PIXELFORMAT_RGBA32);
        ASSERT_NE(s, nullptr);
        const float c = size / 2.0f;
        for (int y = 0; y < size; ++y) {
            // The pitch is in bytes and may exceed size * 4, so the row is found through a byte
            // pointer before the cast.
            Uint32* row = reinterpret_cast<Uint32*>(static_cast<Uint8*>(s->pixels) + y * s->pitch);
            for (int x = 0; x < size; ++x) {
                const float dx = x - c, dy = y - c;
                bool in = shape == 0 ? true : shape == 1 ? dx * dx + dy * dy < c * c * 0.8f
                                                         : std::abs(dx) + std::abs(dy) < c * 0.9f;
                const bool stripe = ((x / (size / 6)) + (y / (size / 6))) % 2 == 0;
                Uint8 k = stripe ? 255 : 200;
                // Darker cells scale each channel by 200 / 255: a red of 240 becomes 188.
                row[x] = in ? SDL_MapRGBA(s->format, Uint8(r * k / 255), Uint8(g * k / 255), Uint8(b * k / 255), 255)
                            : SDL_MapRGBA(s->format, 0, 0, 0, 0);
            }
        }
        ASSERT_EQ(IMG_SavePNG(s, path.c_str()), 0);
        SDL_FreeSurface(s);
    }

    void writePictures() {
        writePicture(dir + "res/puzzles/images/pic1.png", 300, 240, 170, 200, 0);
        const Uint8 cols[7][3] = {{250, 200, 40}, {90, 160, 240}, {240, 90, 90}, {90, 200, 120}, {180, 110, 230}, {250, 140, 40}, {60, 200, 200}};
        // Shapes alternate between disc and diamond, and each picture has its own colour, so
        // neighbours in a row are easy to tell apart.
        for (int i = 0; i < 7; ++i)
            writePicture(dir + "res/puzzles/emojis/e" + std::to_string(i + 1) + ".png", 256, cols[i][0], cols[i][1], cols[i][2], 1 + i % 2);
        // The three frames are a square, a disc and a diamond, so a screenshot shows which one is
        // on top.
        for (int i = 0; i < 3; ++i)
            writePicture(dir + "res/puzzles/images/f" + std::to_string(i + 1) + ".png", 300, cols[i][0], cols[i][1], cols[i][2], i);
    }

    // One automation command; the answer parsed (ok must be true unless allowed).
    rapidjson::Document run(const std::string& line, bool mustBeOk = true) {
        std::string answer = driver.execute(line);
        rapidjson::Document d;
        // Parsing a const string copies its text into the document, so the result stays valid
        // after answer is gone.
        d.Parse(answer.c_str());
        EXPECT_FALSE(d.HasParseError()) << line << " -> " << answer;
        // The order of the tests matters: asking a value that is not an object for a member would
        // trip an assertion in the parser.
        if (mustBeOk) EXPECT_TRUE(d.IsObject() && d.HasMember("ok") && d["ok"].GetBool()) << line << " -> " << answer;
        return d;
    }
    // Each call asks again and returns a new document. A string pointer taken from the temporary
    // is valid only within the same expression.
    rapidjson::Document state() { return run("question state"); }
    // Looks the screen up on each call; it can be null, so callers check it after opening a word.
    GameLayer* screen() { return findQuestionScreen(); }

    std::string dir;
    std::unique_ptr<eng::OffscreenRenderer> renderer;
    // Declared last and so destroyed first, which means the shot handler goes before the renderer
    // it uses.
    eng::ScriptDriver driver;
};

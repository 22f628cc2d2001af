// CreditsSceneTest.cpp: the credits page opened through the menus' hook, what it names, how it
// closes, and its pixels on the offscreen renderer.
#include <SDL.h>
#include <SDL_image.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "MenuFixture.h"
#include "engine/render/OffscreenRenderer.h"
#include "menus/Credits.h"
#include "menus/CreditsScene.h"
#include "menus/MenuCalls.h"

namespace {

// Gives "" for a null root, a missing child and a child that is not a Label alike, so a missing
// entry shows as a text mismatch in the caller and not as a crash.
std::string labelText(eng::Node* root, const std::string& name) {
    auto* l = dynamic_cast<eng::Label*>(root ? root->getChildByName(name) : nullptr);
    return l ? l->getString() : "";
}

}  // namespace

class CreditsTest : public MenuTest {
protected:
    CreditsScene* openCredits() {
        EXPECT_TRUE(static_cast<bool>(MenuHooks::get().showCredits)) << "installed with the scene hooks";
        // The expectation above records the failure but lets the code run on, so this return keeps
        // an empty hook from being called. Callers assert on the null result.
        if (!MenuHooks::get().showCredits) return nullptr;
        MenuHooks::get().showCredits();
        // The new scene has to become the running one before layer() can find its CreditsScene,
        // hence a step between the hook and the lookup.
        step(0.1f);
        return layer<CreditsScene>();
    }
};

TEST_F(CreditsTest, OpensOverTheLobbyNamesEveryWorkAndItsLicence) {
    pastTutorial();
    ASSERT_NE(runLobby(), nullptr);
    CreditsScene* c = openCredits();
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(running()->getTag(), CreditsScene::kSceneTag);
    for (const Credit& credit : gameCredits()) {
        // The scene and these tests share a naming rule: the title label is "credit-" plus the
        // work, and the label with its details adds "-text". Changing it in the scene breaks the
        // lookups here and in the pixel test.
        EXPECT_EQ(labelText(c->getList(), "credit-" + credit.work), credit.work);
        const std::string text = labelText(c->getList(), "credit-" + credit.work + "-text");
        EXPECT_NE(text.find(credit.licence), std::string::npos) << credit.work << ": " << text;
        EXPECT_NE(text.find(credit.author), std::string::npos) << credit.work << ": " << text;
    }
    // What the licences ask for: Twemoji's CC-BY 4.0 attribution, and every font by name.
    std::string all;
    // Work and licence are joined by one space and each entry ends its line, so "Twemoji CC-BY
    // 4.0" is found just when that licence stands right after that work in the same entry.
    for (const Credit& credit : gameCredits()) all += credit.work + " " + credit.licence + "\n";
    for (const char* must : {"Twemoji CC-BY 4.0", "flag-icons MIT License", "Comfortaa SIL Open Font License 1.1",
                             "Roboto Apache License 2.0"})
        EXPECT_NE(all.find(must), std::string::npos) << must;
}

TEST_F(CreditsTest, BackKeyAndBackButtonReturnToTheSceneBeneath) {
    pastTutorial();
    ASSERT_NE(runLobby(), nullptr);
    ASSERT_NE(openCredits(), nullptr);
    back();
    step(0.1f);
    EXPECT_EQ(running()->getTag(), 1) << "the back key leaves for the lobby beneath";

    // Opening the page a second time also shows that the lobby still works after the back key has
    // closed the first one.
    CreditsScene* c = openCredits();
    ASSERT_NE(c, nullptr);
    tap(world(c->getBackButton()));
    step(0.1f);
    EXPECT_EQ(running()->getTag(), 1) << "so does the Back button";
    // One scene left means each way out removed the credits scene, rather than putting another
    // lobby on top of it.
    EXPECT_EQ(eng::Director::getInstance()->getSceneCount(), 1u);
}

// The page as a player sees it: every entry inside the screen and above the button, the work
// names drawn in their yellow, on both the tallest and the shortest screen.
TEST_F(CreditsTest, EveryEntryIsDrawnInsideTheScreen) {
    for (auto [w, h] : {std::pair{640.0f, 1136.0f}, std::pair{640.0f, 800.0f}}) {
        SCOPED_TRACE(h);
        // The test framework has already set up a frame, so it is taken down by hand before one of
        // this size is built. The second round takes down the first round's, and the framework's
        // own TearDown ends the last.
        TearDown();
        setUpFrame(w, h);
        auto offscreen = eng::OffscreenRenderer::create(int(w), int(h));
        ASSERT_TRUE(offscreen);
        eng::Director::getInstance()->setRenderer(offscreen.get());
        pastTutorial();
        ASSERT_NE(runLobby(), nullptr);
        CreditsScene* c = openCredits();
        ASSERT_NE(c, nullptr);
        step(0.1f);

        const eng::Size design = eng::Director::getInstance()->getDesignResolutionSize();
        // The button's position is taken as its lower edge, so adding the height gives the line
        // that the entries must stay above.
        const float backTop = c->getBackButton()->getPositionY() + c->getBackButton()->getContentSize().height;
        for (const Credit& credit : gameCredits())
            for (const std::string name : {"credit-" + credit.work, "credit-" + credit.work + "-text"}) {
                eng::Node* n = c->getList()->getChildByName(name);
                ASSERT_NE(n, nullptr) << name;
                // The corners go through world space so that the offsets of the list and its
                // parents count as well as the label's own position.
                const eng::Vec2 lo = n->convertToWorldSpace(eng::Vec2(0, 0));
                const eng::Vec2 hi = n->convertToWorldSpace(eng::Vec2(n->getContentSize().width, n->getContentSize().height));
                EXPECT_GE(lo.x, 0) << name;
                EXPECT_LE(hi.x, design.width) << name;
                EXPECT_GT(lo.y, backTop) << name << " stays above the Back button";
                EXPECT_LT(hi.y, design.height - c->getTopBarHeight()) << name << " stays below the coin bar";
            }

        const std::string dir = std::string(TAVORA_RESOURCE_DIR) + "/../credits-shots/";
        std::filesystem::create_directories(dir);
        // The height is part of the name, so credits-1136.png and credits-800.png lie side by side
        // and the second round does not overwrite the first.
        const std::string png = dir + "credits-" + std::to_string(int(h)) + ".png";
        ASSERT_TRUE(offscreen->savePng(png));
        SDL_Surface* raw = IMG_Load(png.c_str());
        ASSERT_NE(raw, nullptr);
        // The picture may load in another pixel layout. RGBA32 puts the bytes in the order red,
        // green, blue, alpha, which the p[0] to p[2] tests below rely on.
        SDL_Surface* s = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_RGBA32, 0);
        SDL_FreeSurface(raw);
        ASSERT_NE(s, nullptr);
        // Each work name: yellow pixels inside its label's box.
        const float k = s->w / design.width;
        for (const Credit& credit : gameCredits()) {
            eng::Node* n = c->getList()->getChildByName("credit-" + credit.work);
            const eng::Vec2 lo = n->convertToWorldSpace(eng::Vec2(0, 0));
            const eng::Vec2 hi = n->convertToWorldSpace(eng::Vec2(n->getContentSize().width, n->getContentSize().height));
            int yellow = 0;
            // World y grows upwards while surface rows count down from the top, so the label's
            // upper edge gives the first row. With k at 1 and a height of 1136, a label from y 500
            // to 530 covers rows 606 to 635.
            for (int y = s->h - int(hi.y * k); y < s->h - int(lo.y * k); ++y)
                for (int x = int(lo.x * k); x < int(hi.x * k); ++x) {
                    // Rows are stepped by pitch and not by width times 4, since a surface may pad
                    // its rows.
                    const Uint8* p = static_cast<Uint8*>(s->pixels) + y * s->pitch + x * 4;
                    // Strong red and green with weak blue counts as yellow: (255, 220, 60) passes,
                    // while white fails on its blue.
                    if (p[0] > 200 && p[1] > 170 && p[2] < 140) ++yellow;
                }
            EXPECT_GT(yellow, 30) << credit.work << " is drawn";
        }
        SDL_FreeSurface(s);
        // The director was handed a bare pointer to offscreen, which is destroyed at the end of
        // this round, so the fixture's renderer goes back in first.
        eng::Director::getInstance()->setRenderer(renderer.get());
    }
}

// The same credits reach a player at a terminal and a reader of the README, and the licence
// texts they point at are in the resources, whole.
TEST(CreditsElsewhere, HelpReadmeAndShippedLicenceTexts) {
    FILE* p = ::popen((std::string(TAVORA_PROGRAM) + " --help").c_str(), "r");
    ASSERT_NE(p, nullptr);
    std::string help;
    // fread does not end the buffer with a zero, so the loop appends exactly the n bytes it got
    // and stops at the first empty read.
    char buf[512];
    while (size_t n = std::fread(buf, 1, sizeof buf, p)) help.append(buf, n);
    // pclose waits for the program and returns its exit status; zero shows that --help also ended
    // normally.
    EXPECT_EQ(::pclose(p), 0);
    std::ifstream readmeFile(std::string(TAVORA_SOURCE_DIR) + "/README.md");
    const std::string readme((std::istreambuf_iterator<char>(readmeFile)), std::istreambuf_iterator<char>());
    for (const Credit& c : gameCredits()) {
        // The wording is fixed in both places: "work: used" in the help, and a table row starting
        // "| work | used" in the README.
        EXPECT_NE(help.find(c.work + ": " + c.used), std::string::npos) << c.work;
        EXPECT_NE(help.find(c.licence), std::string::npos) << c.work;
        EXPECT_NE(readme.find("| " + c.work + " | " + c.used), std::string::npos) << c.work;
        EXPECT_NE(readme.find(c.licence), std::string::npos) << c.work;
    }

    // A file that cannot be opened reads as "", which then fails the searches for required text
    // below.
    auto read = [](const std::string& rel) {
        std::ifstream in(std::string(TAVORA_RESOURCE_DIR) + "/common/" + rel);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    };
    const std::string roboto = read("licenses/fonts-roboto.txt");
    // One phrase from the head of the terms and one from their end together show that the text was
    // not cut short.
    EXPECT_NE(roboto.find("TERMS AND CONDITIONS FOR USE, REPRODUCTION, AND DISTRIBUTION"), std::string::npos);
    EXPECT_NE(roboto.find("END OF TERMS AND CONDITIONS"), std::string::npos) << "the whole Apache 2.0 text";
    EXPECT_EQ(roboto.find("/usr/share"), std::string::npos) << "no pointer to a file on the build machine";
    const std::string pictures = read("LICENSES-pictures.txt");
    EXPECT_NE(pictures.find("Twemoji"), std::string::npos);
    EXPECT_NE(pictures.find("CC-BY 4.0"), std::string::npos);
    EXPECT_NE(pictures.find("flag-icons"), std::string::npos);
    EXPECT_NE(read("LICENSES.txt").find("licenses/fonts-roboto.txt"), std::string::npos);
}

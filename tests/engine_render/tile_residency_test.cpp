// Sheets read from their file a tile at a time: the row reader against the whole-image decoder,
// which tiles a screen holds (drawn ones stay, idle ones go and come back the same, from the
// rows packed at load), and a prepare that brings them up ahead of the first frame.
#include <gtest/gtest.h>
#include <SDL.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>
#include <iterator>
#include <vector>

#include "RenderFixture.h"
#include "engine/core/MainQueue.h"
#include "engine/render/ScenePreparer.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/core/Scene.h"
#include "engine/nodes/Sprite.h"
#include "engine/render/AreaResampler.h"
#include "engine/render/PngDecoder.h"
#include "engine/render/PngRowReader.h"
#include "engine/render/Resample.h"
#include "engine/render/SpriteFrame.h"

namespace {

using namespace eng;

constexpr int kW = 1024, kH = 2048;

// Frames of 240 x 300 on shelves 310 rows apart; colour, and alpha falling to nothing at
// their right edge, vary by pixel, so a resampled or misplaced row shows.
std::vector<Rect> frames() {
    std::vector<Rect> f;
    for (int y = 2; y + 300 <= kH; y += 310)
        for (int x = 2; x + 240 <= kW; x += 250) f.push_back(Rect(float(x), float(y), 240, 300));
    return f;
}

std::vector<uint8_t> fileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class TileResidencyTest : public rt::RenderTest {
protected:
    void SetUp() override {
        setFrame(kW, kW, kW, kW, 1);
        dir_ = std::filesystem::temp_directory_path() / ("tavora-tiles-" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir_);
        path_ = (dir_ / "sheet.png").string();
        std::vector<uint32_t> px(size_t(kW) * kH);
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x)
                px[size_t(y) * kW + x] = uint32_t(255 - (x % 250)) << 24 | uint32_t(x * 7 & 255) << 16 |
                                         uint32_t(y & 255) << 8 | uint32_t((x ^ y) & 255);
        ASSERT_TRUE(PngDecoder::write(path_, px.data(), kW, kH, kW * 4));
        // An atlas's image is what is read on demand: its plist lies beside it.
        std::ofstream((dir_ / "sheet.plist").string()) << "<plist/>";
        idleBefore_ = Texture2D::bandIdleFrames();
    }
    void TearDown() override {
        Texture2D::setBandIdleFrames(idleBefore_);
        rt::RenderTest::TearDown();
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }
    // The sheet read from its file at a scale, cut between its frames.
    Ptr<Texture2D> sheet(float scale) {
        Ptr<Texture2D> t = Texture2D::createWithFile(path_, scale, scale);
        if (t) t->setRegions(frames());
        return t;
    }
    // The same pixels decoded whole and resampled whole, in one piece.
    Ptr<Texture2D> whole(float scale) {
        std::vector<uint8_t> bytes = fileBytes(path_);
        SDL_Surface* s = PngDecoder::decode(bytes.data(), bytes.size());
        const int w = resampledLength(kW, scale), h = resampledLength(kH, scale);
        if (s && (w != kW || h != kH)) {
            SDL_Surface* r = resampleArea(s, w, h);
            SDL_FreeSurface(s);
            s = r;
        }
        return Texture2D::createWithSurface(s, kW, kH);
    }
    // A frame showing one region of a texture, moved by `shift` so every call draws anew.
    rt::Picture draw(Texture2D* t, const Rect& region, int shift = 0) {
        auto scene = Scene::create();
        auto sprite = Sprite::createWithSpriteFrame(SpriteFrame::create(t, region).get());
        sprite->setAnchorPoint(Vec2(0, 0));
        sprite->setPosition(float(10 + shift), 10);
        scene->addChild(sprite.get());
        return frame(scene.get());
    }
    int tileOf(Texture2D* t, const Rect& r) {
        const int y = static_cast<int>(r.getMidY() * t->getStoredScaleY()), x = static_cast<int>(r.getMidX() * t->getStoredScaleX());
        return t->tileAt(t->bandOfRow(y), x);
    }
    std::filesystem::path dir_;
    std::string path_;
    uint64_t idleBefore_ = 0;
};

TEST_F(TileResidencyTest, TheRowReaderGivesTheWholeDecodersRowsAndGoesOnFromAMark) {
    std::vector<uint8_t> bytes = fileBytes(path_);
    SDL_Surface* ref = PngDecoder::decode(bytes.data(), bytes.size());
    ASSERT_TRUE(ref);
    PngRowReader rows;
    ASSERT_TRUE(rows.open(bytes.data(), bytes.size()));
    ASSERT_EQ(rows.width(), kW);
    ASSERT_EQ(rows.height(), kH);
    auto refRow = [&](int y) { return reinterpret_cast<const uint32_t*>(static_cast<uint8_t*>(ref->pixels) + size_t(y) * ref->pitch); };
    std::shared_ptr<const PngRowReader::Mark> mark;
    for (int y = 0; y < kH; ++y) {
        if (y == 1500) mark = rows.mark();
        const uint32_t* px = rows.next();
        ASSERT_TRUE(px) << y;
        ASSERT_EQ(std::memcmp(px, refRow(y), size_t(kW) * 4), 0) << "row " << y;
    }
    EXPECT_EQ(rows.next(), nullptr);
    // Another reader of the same bytes, from the mark: the same rows from there on.
    PngRowReader again;
    ASSERT_TRUE(again.open(bytes.data(), bytes.size()));
    ASSERT_TRUE(mark && again.resume(*mark));
    EXPECT_EQ(again.row(), 1500);
    for (int y = 1500; y < kH; ++y) {
        const uint32_t* px = again.next();
        ASSERT_TRUE(px) << y;
        ASSERT_EQ(std::memcmp(px, refRow(y), size_t(kW) * 4), 0) << "row " << y;
    }
    // Damaged data ends the rows rather than giving wrong ones.
    std::vector<uint8_t> cut(bytes.begin(), bytes.begin() + static_cast<long>(bytes.size() / 3));
    PngRowReader shortRead;
    ASSERT_TRUE(shortRead.open(cut.data(), cut.size()));
    int read = 0;
    while (shortRead.next()) ++read;
    EXPECT_LT(read, kH);
    SDL_FreeSurface(ref);
}

// Drawn tiles stay up, tiles no frame drew for the idle frames go, and a tile read again from
// the file shows what the whole-image path shows, at the art's own scale and resampled.
TEST_F(TileResidencyTest, ADrawnTileStaysAnIdleOneGoesAndComesBackTheSame) {
    Texture2D::setBandIdleFrames(3);
    const std::vector<Rect> f = frames();
    const Rect top = f[1], bottom = f[f.size() - 2];
    for (float scale : {1.0f, 0.75f}) {
        SCOPED_TRACE(scale);
        // A frame of that scale: the sheet is drawn pixel for pixel, as the game draws it.
        const int side = resampledLength(kW, scale);
        setFrame(side, side, kW, kW, 1);
        Ptr<Texture2D> t = sheet(scale), ref = whole(scale);
        ASSERT_TRUE(t && ref);
        ASSERT_TRUE(t->bandsOnDemand());
        EXPECT_FALSE(t->hasDecodedPixels());
        ASSERT_GT(t->tileCount(), 8);
        SDL_Renderer* r = renderer->sdl();
        const int a = tileOf(t.get(), top), b = tileOf(t.get(), bottom);

        const rt::Picture first = draw(t.get(), top);
        EXPECT_TRUE(t->isTileResident(r, a));
        EXPECT_FALSE(t->isTileResident(r, b));
        EXPECT_LT(t->residentBandBytes(r), size_t(t->getStoredWidth()) * t->getStoredHeight() * 4 / 4);

        // Frames of the bottom only: the top tile outlives the idle frames, then goes.
        for (int i = 0; i < 3; ++i) draw(t.get(), bottom, i + 1);
        EXPECT_TRUE(t->isTileResident(r, a));
        draw(t.get(), bottom, 4);
        EXPECT_FALSE(t->isTileResident(r, a));
        EXPECT_TRUE(t->isTileResident(r, b));

        // Back again, read from the file: the same pixels, and those of the sheet in one piece.
        EXPECT_EQ(draw(t.get(), top).px, first.px);
        EXPECT_TRUE(t->isTileResident(r, a));
        EXPECT_EQ(draw(ref.get(), top).px, first.px);
        EXPECT_EQ(draw(t.get(), bottom, 9).px, draw(ref.get(), bottom, 9).px);
    }
}

// The read-through at load keeps every stored row packed: a tile that went comes back from
// them, the same pixels, with the file gone.
TEST_F(TileResidencyTest, ATileReadAgainComesFromThePackedRowsNotTheFile) {
    Texture2D::setBandIdleFrames(2);
    const std::vector<Rect> f = frames();
    const Rect top = f[1], bottom = f[f.size() - 2];
    setFrame(768, 768, kW, kW, 1);
    Ptr<Texture2D> t = sheet(0.75f), ref = whole(0.75f);
    ASSERT_TRUE(t && ref && t->bandsOnDemand());
    SDL_Renderer* r = renderer->sdl();
    const int a = tileOf(t.get(), top);
    const rt::Picture first = draw(t.get(), top);
    for (int i = 0; i < 3; ++i) draw(t.get(), bottom, i + 1);
    ASSERT_FALSE(t->isTileResident(r, a));
    std::filesystem::remove(path_);
    EXPECT_EQ(draw(t.get(), top).px, first.px);
    EXPECT_TRUE(t->isTileResident(r, a));
    EXPECT_EQ(draw(ref.get(), top).px, first.px);
}

// A prepare brings the tiles a scene draws up a budget at a time and says when it is done; the
// scene's first frame then reads nothing more, and a region across cuts draws as in one piece.
TEST_F(TileResidencyTest, PrepareBringsAScenesTilesUpAheadAFewAtATime) {
    setFrame(768, 768, kW, kW, 1);
    Ptr<Texture2D> ref = whole(0.75f);
    ASSERT_TRUE(ref);
    const std::vector<Rect> f = frames();
    auto build = [&](Texture2D* tex) {
        auto scene = Scene::create();
        for (size_t i = 0; i < f.size(); i += 3) {
            auto s = Sprite::createWithSpriteFrame(SpriteFrame::create(tex, f[i]).get());
            s->setAnchorPoint(Vec2(0, 0));
            s->setPosition(float(i % 4) * 250, float(i / 4 % 4) * 250);
            scene->addChild(s.get());
        }
        // Not a frame of the atlas: across a band's cut and a tile's.
        auto across = Sprite::createWithSpriteFrame(SpriteFrame::create(tex, Rect(200, 280, 400, 400)).get());
        across->setAnchorPoint(Vec2(0, 0));
        across->setPosition(300, 300);
        scene->addChild(across.get());
        return scene;
    };
    Ptr<Texture2D> t = sheet(0.75f);
    ASSERT_TRUE(t && t->bandsOnDemand());
    auto scene = build(t.get());
    SDL_Renderer* r = renderer->sdl();
    int calls = 0;
    while (!renderer->prepare(*scene) && calls < 100) ++calls;
    EXPECT_GT(calls, 0);  // more than one budget's worth
    EXPECT_LT(calls, 100);
    const size_t up = t->residentBandBytes(r);
    EXPECT_GT(up, 0u);
    const uint64_t reads = Texture2D::readsWhileDrawing();
    const rt::Picture got = frame(scene.get());
    EXPECT_EQ(Texture2D::readsWhileDrawing(), reads);
    EXPECT_EQ(t->residentBandBytes(r), up);
    EXPECT_EQ(got.px, frame(build(ref.get()).get()).px);
}

// Frames asked for ahead are read on the worker and go up a band a call as the main queue
// brings them back; asked for again they count as drawn and stay; drawn, they read nothing
// more and show the pixels of the sheet in one piece.
TEST_F(TileResidencyTest, FramesAskedForAheadAreReadOffTheMainThreadAndKept) {
    Texture2D::setBandIdleFrames(3);
    setFrame(768, 768, kW, kW, 1);
    Ptr<Texture2D> t = sheet(0.75f), ref = whole(0.75f);
    ASSERT_TRUE(t && ref && t->bandsOnDemand());
    const std::vector<Rect> f = frames();
    std::vector<Ptr<SpriteFrame>> held;
    std::vector<const SpriteFrame*> asked;
    for (size_t i = 0; i < f.size(); i += 5) {
        held.push_back(SpriteFrame::create(t.get(), f[i]));
        asked.push_back(held.back().get());
    }
    SDL_Renderer* r = renderer->sdl();
    // Until every read has come back: nothing goes up without a drain.
    EXPECT_FALSE(renderer->prepareFrames(asked));
    const size_t none = t->residentBandBytes(r);
    EXPECT_EQ(none, 0u);
    int calls = 1;
    for (; calls < 400 && !renderer->prepareFrames(asked); ++calls) {
        MainQueue::drain();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    ASSERT_LT(calls, 400);
    EXPECT_GT(calls, 2);  // a band a call once read
    EXPECT_EQ(MainQueue::tasksInFlight(), 0);
    for (const SpriteFrame* a : asked) EXPECT_TRUE(t->isTileResident(r, tileOf(t.get(), a->getRectInPixels())));

    // Frames of another region only, the frames asked for again each time: they stay.
    const uint64_t readsBefore = Texture2D::readsWhileDrawing();
    const Rect other = f[1];
    for (int i = 0; i < 6; ++i) {
        draw(t.get(), other, i + 1);
        EXPECT_TRUE(renderer->prepareFrames(asked));
    }
    const size_t up = t->residentBandBytes(r);
    for (const SpriteFrame* a : asked) EXPECT_TRUE(t->isTileResident(r, tileOf(t.get(), a->getRectInPixels())));
    const uint64_t readsDrawingOther = Texture2D::readsWhileDrawing() - readsBefore;
    // Drawn one by one now, each against the whole sheet: none may go idle meanwhile.
    Texture2D::setBandIdleFrames(1000);
    for (size_t k = 0; k < asked.size(); ++k)
        EXPECT_EQ(draw(t.get(), asked[k]->getRectInPixels(), 3).px, draw(ref.get(), asked[k]->getRectInPixels(), 3).px) << k;
    EXPECT_EQ(Texture2D::readsWhileDrawing() - readsBefore, readsDrawingOther);
    EXPECT_EQ(t->residentBandBytes(r), up);
}

// A read still on the worker when its texture is let go, or when the main queue is cleared,
// ends on the main thread all the same: the texture goes then, and a later ask starts afresh.
TEST_F(TileResidencyTest, AReadOutlivingItsTextureOrItsQueueEndsCleanly) {
    setFrame(768, 768, kW, kW, 1);
    const std::vector<Rect> f = frames();
    const size_t live = Texture2D::liveCount();
    {
        Ptr<Texture2D> t = sheet(0.75f);
        ASSERT_TRUE(t && t->bandsOnDemand());
        Ptr<SpriteFrame> a = SpriteFrame::create(t.get(), f[3]);
        EXPECT_FALSE(renderer->prepareFrames({a.get()}));
    }
    for (int i = 0; i < 400 && MainQueue::tasksInFlight() > 0; ++i) {
        MainQueue::drain();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    EXPECT_EQ(MainQueue::tasksInFlight(), 0);
    EXPECT_EQ(Texture2D::liveCount(), live);

    Ptr<Texture2D> t = sheet(0.75f);
    Ptr<SpriteFrame> a = SpriteFrame::create(t.get(), f[3]);
    EXPECT_FALSE(renderer->prepareFrames({a.get()}));
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    MainQueue::clear();
    int calls = 0;
    for (; calls < 400 && !renderer->prepareFrames({a.get()}); ++calls) {
        MainQueue::drain();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    EXPECT_LT(calls, 400);
    EXPECT_TRUE(t->isTileResident(renderer->sdl(), tileOf(t.get(), f[3])));
}

// A sprite about to fade in (still transparent) is prepared like any other; a band read ahead
// but not uploaded yet when a frame needs it goes up from what was read, not read again.
TEST_F(TileResidencyTest, PreparesTransparentSpritesAndDrawsFromBandsReadAhead) {
    setFrame(768, 768, kW, kW, 1);
    Ptr<Texture2D> t = sheet(0.75f), ref = whole(0.75f);
    ASSERT_TRUE(t && ref && t->bandsOnDemand());
    const std::vector<Rect> f = frames();
    SDL_Renderer* r = renderer->sdl();
    auto scene = Scene::create();
    auto faded = Sprite::createWithSpriteFrame(SpriteFrame::create(t.get(), f[2]).get());
    faded->setOpacity(0);
    scene->addChild(faded.get());
    for (int i = 0; i < 20 && !renderer->prepare(*scene); ++i) {
    }
    EXPECT_TRUE(t->isTileResident(r, tileOf(t.get(), f[2])));

    const Rect later = f[f.size() - 3];
    Ptr<SpriteFrame> a = SpriteFrame::create(t.get(), later);
    EXPECT_FALSE(renderer->prepareFrames({a.get()}));
    for (int i = 0; i < 400 && MainQueue::tasksInFlight() > 0; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        MainQueue::drain();
    }
    ASSERT_EQ(MainQueue::tasksInFlight(), 0);
    EXPECT_FALSE(t->isTileResident(r, tileOf(t.get(), later)));  // read, not uploaded yet
    const uint64_t reads = Texture2D::readsWhileDrawing();
    EXPECT_EQ(draw(t.get(), later).px, draw(ref.get(), later).px);
    EXPECT_EQ(Texture2D::readsWhileDrawing(), reads);
    EXPECT_TRUE(t->isTileResident(r, tileOf(t.get(), later)));
}

// A node whose animation will show frames no node shows yet.
class Animated : public Node {
public:
    std::vector<std::string> later;
    void listFramesAhead(std::vector<std::string>& names) const override { names.insert(names.end(), later.begin(), later.end()); }
};

// A scene change prepared over frames reads what the scene draws first and the frames its
// nodes list ahead on the worker; once the reads are in, the frames after the change bring
// them up, so the animation draws without reading.
TEST_F(TileResidencyTest, ASceneChangeReadsTheFramesItsAnimationsWillShowAhead) {
    setFrame(768, 768, kW, kW, 1);
    Ptr<Texture2D> t = sheet(0.75f);
    ASSERT_TRUE(t && t->bandsOnDemand());
    const std::vector<Rect> f = frames();
    SpriteFrameCache* cache = SpriteFrameCache::getInstance();
    std::vector<std::string> names;
    for (size_t i = 0; i < f.size(); i += 4) {
        names.push_back("ahead-" + std::to_string(i) + ".png");
        cache->addSpriteFrame(SpriteFrame::create(t.get(), f[i]).get(), names.back());
    }
    Director* d = Director::getInstance();
    auto first = Scene::create();
    d->runWithScene(first.get());
    d->mainLoop(1.0f / 60);
    auto next = Scene::create();
    auto shown = Sprite::createWithSpriteFrame(cache->getSpriteFrameByName(names[0]));
    next->addChild(shown.get());
    auto anim = Ptr<Animated>(new Animated());
    anim->later.assign(names.begin() + 1, names.end());
    next->addChild(anim.get());
    ScenePreparer::show(next.get(), [&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        d->mainLoop(1.0f / 60);
    });
    ASSERT_EQ(d->getRunningScene(), next.get());
    // The reads done, a few more frames put them up.
    for (int i = 0; i < 400 && MainQueue::tasksInFlight() > 0; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        d->mainLoop(1.0f / 60);
    }
    for (int i = 0; i < 30; ++i) d->mainLoop(1.0f / 60);
    SDL_Renderer* r = renderer->sdl();
    const uint64_t reads = Texture2D::readsWhileDrawing();
    for (const std::string& n : names) {
        EXPECT_TRUE(t->isTileResident(r, tileOf(t.get(), cache->getSpriteFrameByName(n)->getRectInPixels()))) << n;
        shown->setSpriteFrame(cache->getSpriteFrameByName(n));
        d->mainLoop(1.0f / 60);
    }
    EXPECT_EQ(Texture2D::readsWhileDrawing(), reads);
    for (const std::string& n : names) cache->removeSpriteFrameByName(n);
    d->reset();
}

TEST(SpriteFrameCollect, EveryFrameUnderARootOnceHiddenOnesToo) {
    Ptr<Texture2D> t = Texture2D::createWithSurface(SDL_CreateRGBSurfaceWithFormat(0, 64, 64, 32, SDL_PIXELFORMAT_ARGB8888), 64, 64);
    ASSERT_TRUE(t);
    Ptr<SpriteFrame> a = SpriteFrame::create(t.get(), Rect(0, 0, 8, 8)), b = SpriteFrame::create(t.get(), Rect(8, 0, 8, 8));
    auto root = Node::create();
    auto s1 = Sprite::createWithSpriteFrame(a.get());
    auto s2 = Sprite::createWithSpriteFrame(b.get());
    auto s3 = Sprite::createWithSpriteFrame(a.get());
    s2->setVisible(false);
    auto group = Node::create();
    group->setVisible(false);
    group->addChild(s3.get());
    root->addChild(s1.get());
    group->addChild(s2.get());
    root->addChild(group.get());
    std::vector<const SpriteFrame*> got;
    SpriteFrame::collectUnder(*root, got);
    EXPECT_EQ(got, (std::vector<const SpriteFrame*>{a.get(), b.get()}));
}

}  // namespace

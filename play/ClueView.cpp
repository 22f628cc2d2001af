// ClueView.cpp: clue boxes and the loaders of text, lyrics, picture, emoji and animated clues.
#include "play/ClueView.h"

#include <SDL_ttf.h>

#include <algorithm>

#include "content/PuzzleHelper.h"
#include "engine/core/Actions.h"
#include "engine/core/Director.h"
#include "engine/render/FontCache.h"
#include "engine/render/TextureCache.h"

namespace {

// Builds one box and caption per clue form, fills the one a word needs and slides it in. The order
// is build() once, then for each word a load method, which fills the box, sets kind_ and parks box
// and caption off screen, then runEntry(), which shows and moves them. kind_ selects the active
// box and caption for everything that follows. reset() clears a clue before the next one, and
// releaseTextures() also drops the textures that loadPicture has recorded.
eng::Ptr<MpbLabel> captionLabel() {
    eng::Ptr<MpbLabel> l = MpbLabel::create("", 40, MpbLabel::BMF);
    if (!l) l = MpbLabel::create("", 40, MpbLabel::TTF);
    if (l) l->setColor(eng::Color3B(255, 255, 255));
    return l;
}

// The label's scale times the clue element scale (bitmap labels carry their own scale).
void scaleCaption(MpbLabel* l, float s) {
    // Setting s alone would discard the label's own scale.
    if (l) l->setScale(l->getMpbScale() * s);
}

const char* kGifKey = "startGifAnim";

// Clue text sizes: the layout's size, and the floor a long text may shrink to.
constexpr float kClueFontSize = 36, kClueFontFloor = 24, kLyricsFontFloor = 22, kFontStep = 2;
// Room kept free between a clue text and its box's edges; the lyric rules leave 30 each side.
constexpr float kTextMargin = 22, kLyricsSideMargin = 36;
constexpr int kTextMaxLines = 3;
// Pictures stay this far inside their box.
constexpr float kEmojiMargin = 16;

// The clue font's line skip and ascent per unit of font size (measured once, large).
struct FontShape {
    float skip = 1.2f, ascent = 0.95f;
};
// The static initialiser runs once, so the font is opened here a single time. Measuring at 200 px
// keeps whole-pixel rounding small: a line skip of 240 gives 1.2. If the font cannot be opened,
// the defaults in FontShape stand.
FontShape clueFontShape() {
    static FontShape shape = [] {
        FontShape s;
        const int px = 200;
        if (TTF_Font* f = eng::FontCache::get(eng::FontCache::resolve(MpbLabel::kTTFFile), px)) {
            s.skip = float(TTF_FontLineSkip(f)) / px;
            s.ascent = float(TTF_FontAscent(f)) / px;
        }
        return s;
    }();
    return shape;
}

void setFontSize(MpbLabel* l, float size) {
    eng::TTFConfig c = l->getTTFConfig();
    // An unchanged size returns early and spares the label a new layout.
    if (c.fontSize == size) return;
    c.fontSize = size;
    l->setTTFConfig(c);
}

// The pictures sit above their frame or box: the frame is the white backing they show on.
constexpr int kPictureZ = 1;

}  // namespace

bool ClueView::build(eng::Node* host, const QuestionLayout& layout, const eng::Size& visible) {
    host_ = host;
    s_ = layout.elementScale;
    visible_ = visible;
    const float W = visible.width, H = visible.height;
    // The middle of the free band between the slot row and the top reserve. With a slot row at
    // 400, a height of 1136 and a reserve of 136, it is (400 + 1000) / 2 = 700.
    y0_ = (layout.slotRowY + (H - layout.topReserve)) / 2;

    textBox_ = eng::Scale9Sprite::createWithSpriteFrameName("load-box.png");
    lyricsEven_ = eng::Sprite::createWithSpriteFrameName("line-5-box.png");
    lyricsOdd_ = eng::Sprite::createWithSpriteFrameName("line-4-box.png");
    pictureFrame_ = eng::Scale9Sprite::createWithSpriteFrameName("img-frame.png");
    animFrame_ = eng::Scale9Sprite::createWithSpriteFrameName("img-frame.png");
    emojiBox_ = eng::Scale9Sprite::createWithSpriteFrameName("load-box.png");
    clueText_ = MpbLabel::create("Clue", 36, MpbLabel::TTF);
    textCaption_ = captionLabel();
    pictureCaption_ = captionLabel();
    emojiCaption_ = captionLabel();
    animCaption_ = captionLabel();
    // All parts are checked before any is attached, so a failed build leaves the host without
    // children from here.
    if (!textBox_ || !lyricsEven_ || !lyricsOdd_ || !pictureFrame_ || !animFrame_ || !emojiBox_ || !clueText_ ||
        !textCaption_ || !pictureCaption_ || !emojiCaption_ || !animCaption_)
        return false;

    textBox_->setPreferredSize(eng::Size(568, 206));
    textBox_->setPosition(320, y0_ + 50 * s_);
    // The stand is decoration: if its frame is missing, the build still succeeds. Anchored at its
    // top-left corner at y 2, it hangs below the box and overlaps its bottom edge by 2 units.
    if (eng::Ptr<eng::Sprite> stand = eng::Sprite::createWithSpriteFrameName("frame-stand.png")) {
        stand->setAnchorPoint(eng::Vec2(0, 1));
        stand->setPosition(440, 2);
        textBox_->addChild(stand.get());
    }
    clueText_->setMaxLineWidth(545);
    clueText_->setAlignment(eng::TextHAlignment::CENTER, eng::TextVAlignment::CENTER);
    clueText_->setPosition(textBox_->getContentSize().width / 2, textBox_->getContentSize().height / 2);
    textBox_->addChild(clueText_.get());

    lyricsEven_->setPosition(320, y0_);
    lyricsOdd_->setPosition(320, y0_);
    pictureFrame_->setPreferredSize(eng::Size(328, 328));
    pictureFrame_->setPosition(320, y0_ + 10 * s_);
    animFrame_->setPreferredSize(eng::Size(565, 328));
    animFrame_->setPosition(320, y0_ + 10 * s_);
    emojiBox_->setPreferredSize(eng::Size(592, 275));
    emojiBox_->setPosition(320, y0_ + 20 * s_);
    textCaption_->setPosition(W / 2, H - layout.topReserve - 10);
    // These captions sit 10 units higher than the text caption.
    for (MpbLabel* c : {pictureCaption_.get(), emojiCaption_.get(), animCaption_.get()}) c->setPosition(W / 2, H - layout.topReserve);

    for (eng::Node* n : std::initializer_list<eng::Node*>{textBox_.get(), lyricsEven_.get(), lyricsOdd_.get(), emojiBox_.get()}) {
        // Children such as the clue text inherit this scale, so everything placed inside a box is
        // measured in the box's unscaled units.
        n->setScale(s_);
        host->addChild(n);
    }
    for (eng::Node* n : std::initializer_list<eng::Node*>{pictureFrame_.get(), animFrame_.get()}) {
        n->setScale(s_);
        // ClueDescription puts its panel at 1002, so raising this number would bury the words.
        host->addChild(n, 1001);
    }
    for (MpbLabel* c : {textCaption_.get(), pictureCaption_.get(), emojiCaption_.get(), animCaption_.get()}) {
        // The captions are children of the host and not of the boxes, so they need the element
        // scale applied themselves.
        scaleCaption(c, s_);
        host->addChild(c);
    }
    // Every box and caption starts hidden; the load methods do not show them, runEntry does.
    reset();
    return true;
}

// Returns to the state with no clue. The load methods do not call it, so it has to run between two
// clues, or the old pictures and frames would stay. The texture keys are kept on purpose of
// releaseTextures, which needs them later.
void ClueView::reset() {
    for (eng::Node* n : std::initializer_list<eng::Node*>{textBox_.get(), lyricsEven_.get(), lyricsOdd_.get(), pictureFrame_.get(),
                                                          animFrame_.get(), emojiBox_.get(), textCaption_.get(),
                                                          pictureCaption_.get(), emojiCaption_.get(), animCaption_.get()}) {
        // Lets reset run before build, or after one that failed partway.
        if (!n) continue;
        // Actions stop before the frames are dropped below, because the animation's callbacks hold
        // plain pointers to those sprites.
        n->stopAllActions();
        n->setVisible(false);
    }
    for (auto& e : emojis_) e->removeFromParent();
    emojis_.clear();
    for (auto& f : frames_) f->removeFromParent();
    frames_.clear();
    if (picture_) picture_->removeFromParent();
    picture_ = nullptr;
    // The cover sprite of an animated clue may still be waiting to remove itself.
    if (animFrame_) animFrame_->removeAllChildren();
    // Without this, a pending start timer would fire during the next clue.
    if (host_) host_->unschedule(kGifKey);
    kind_ = Kind::NONE;
}

// Null while no clue is loaded, so callers must test it.
eng::Node* ClueView::activeBox() const {
    switch (kind_) {
        case Kind::TEXT: return textBox_.get();
        case Kind::LYRICS_ODD: return lyricsOdd_.get();
        case Kind::LYRICS_EVEN: return lyricsEven_.get();
        case Kind::PICTURE: return pictureFrame_.get();
        case Kind::EMOJI: return emojiBox_.get();
        case Kind::ANIMATION: return animFrame_.get();
        default: return nullptr;
    }
}

// The text form and both lyrics forms share one caption.
MpbLabel* ClueView::activeCaption() const {
    switch (kind_) {
        case Kind::TEXT:
        case Kind::LYRICS_ODD:
        case Kind::LYRICS_EVEN: return textCaption_.get();
        case Kind::PICTURE: return pictureCaption_.get();
        case Kind::EMOJI: return emojiCaption_.get();
        case Kind::ANIMATION: return animCaption_.get();
        default: return nullptr;
    }
}

// Puts both nodes just outside a 640-wide screen, assuming centred anchors: a box 568 wide at
// scale 1 goes to 640 + 284 = 924. The caption's text must be set beforehand, since its width
// decides its place.
void ClueView::placeOffscreen(eng::Node* box, MpbLabel* caption, bool captionFromRight) {
    const float boxHalf = box->getContentSize().width * box->getScaleX() / 2;
    box->setPositionX(640 + boxHalf);
    const float capHalf = caption->getContentSize().width * caption->getScaleX() / 2;
    caption->setPositionX(captionFromRight ? 640 + capHalf : -capHalf);
}

eng::Ptr<eng::Sprite> ClueView::loadPicture(const std::string& path) {
    eng::Ptr<eng::Sprite> s = eng::Sprite::create(path);
    // A missing picture is replaced by the error image; if that fails as well, the result is null
    // and the callers skip it.
    if (!s) s = eng::Sprite::create("puzzles/images/img_err.webp");
    if (s) {
        // The key comes from the sprite and not from path, because the error image may have been
        // loaded instead. A key can be recorded more than once, as with an animation's first
        // picture, which is loaded for the cover and again as a frame.
        const std::string& key = s->getFrameName();
        textures_.push_back(key);
    }
    return s;
}

void ClueView::loadTextHint(int word) {
    PuzzleHelper* ph = PuzzleHelper::getInstance();
    textCaption_->setString(ph->getHintCategory(word));
    clueText_->setString(ph->getHintText(word));
    // One label serves the text box and both lyrics boxes, so it leaves its old parent before it
    // joins the chosen one. The member pointer keeps it alive in between.
    clueText_->removeFromParentAndCleanup(false);
    eng::Node* box = nullptr;
    if (ph->isTextHintLyrics(word)) {
        clueText_->setColor(eng::Color3B(255, 255, 255));
        box = layLyrics();
    } else {
        clueText_->setColor(eng::Color3B(0, 0, 0));
        // Anchor and line spacing are put back because layLyrics changes them on this same label.
        clueText_->setAnchorPoint(eng::Vec2(0.5f, 0.5f));
        clueText_->setLineSpacing(0);
        box = textBox_.get();
        const eng::Size bs = box->getContentSize();
        // For a content size of 568 by 206 this leaves 524 by 162.
        const float innerW = bs.width - 2 * kTextMargin, innerH = bs.height - 2 * kTextMargin;
        clueText_->setMaxLineWidth(innerW);
        // Each trial size is really applied to the label and measured, in steps of 2 from 36 down
        // to the floor of 24.
        const float size = fitFontSize(kClueFontSize, kClueFontFloor, kFontStep, innerW, innerH, kTextMaxLines, [this](float sz) {
            setFontSize(clueText_.get(), sz);
            return TextBlock{clueText_->getContentSize().width, clueText_->getContentSize().height,
                             clueText_->getStringNumLines()};
        });
        // The last size tried need not be the chosen one, so the choice is applied again.
        setFontSize(clueText_.get(), size);
        clueText_->setPosition(bs.width / 2, bs.height / 2);
        kind_ = Kind::TEXT;
    }
    box->addChild(clueText_.get());
    // Comes last, as it needs the final caption text.
    placeOffscreen(box, textCaption_.get(), false);
}

// Fits the text to ruled paper: it picks a font size, then the box by line count, then the line
// spacing from the distance between rules. Each step depends on the one before, so the order must
// stay.
eng::Node* ClueView::layLyrics() {
    const FontShape shape = clueFontShape();
    const float innerW = lyricsOdd_->getContentSize().width - 2 * kLyricsSideMargin;
    clueText_->setMaxLineWidth(innerW);
    clueText_->setLineSpacing(0);
    // Shrink until every line fits along a rule, then let the box follow the laid-out lines.
    const std::string& text = clueText_->getString();
    // The lines the text was written with: "a\nb" counts as 2. More laid-out lines than this means
    // that some line has wrapped.
    const int authored = 1 + int(std::count(text.begin(), text.end(), '\n'));
    float size = kClueFontSize;
    // Tries 36, 34 and so on down to 24, and stops at the first size without wrapping. If none
    // fits, size ends at the floor of 22.
    for (; size > kLyricsFontFloor; size -= kFontStep) {
        setFontSize(clueText_.get(), size);
        if (clueText_->getStringNumLines() <= authored) break;
    }
    setFontSize(clueText_.get(), std::max(size, kLyricsFontFloor));
    // Counted again at the final size, because at the floor lines may still wrap.
    int lines = clueText_->getStringNumLines();
    const bool odd = lyricsUseOddBox(lines);
    eng::Sprite* box = odd ? lyricsOdd_.get() : lyricsEven_.get();
    kind_ = odd ? Kind::LYRICS_ODD : Kind::LYRICS_EVEN;
    const eng::Size bs = box->getContentSize();
    const int rules = odd ? 4 : 5;
    std::vector<float> base = lyricsBaselines(bs.height, rules, lines);
    float pitch = 0;
    // Positive, since y grows upward and the first baseline is the highest. With fewer than two
    // baselines the pitch comes from the rules themselves.
    if (base.size() >= 2) pitch = base[0] - base[1];
    else pitch = lyricsRules(bs.height, rules).size() >= 2 ? lyricsRules(bs.height, rules)[0] - lyricsRules(bs.height, rules)[1] : 37;
    // Lines a rule apart; a line taller than the rule pitch gets a smaller font.
    float fs = clueText_->getTTFConfig().fontSize;
    while (fs > kLyricsFontFloor && shape.ascent * fs > pitch * 0.98f) fs -= kFontStep;
    setFontSize(clueText_.get(), fs);
    // Spacing is added to the font's own line skip, so only the difference is set. With a pitch of
    // 37, a skip of 1.2 and size 30 it is 37 - 36 = 1; at size 36 it is -6.2 and draws the lines
    // together.
    clueText_->setLineSpacing(pitch - shape.skip * fs);
    // With the anchor at the top centre, the y set below is the label's top edge.
    clueText_->setAnchorPoint(eng::Vec2(0.5f, 1.0f));
    if (base.empty()) {
        // More lines than rules: centred in the ruled band, a rule pitch apart.
        const float block = pitch * float(lines - 1) + shape.ascent * fs;
        // The top lies half a block above the middle. Six lines at pitch 37, with an ascent of
        // 0.95 and size 36, make a block of 185 + 34.2 = 219.2.
        clueText_->setPosition(bs.width / 2, bs.height / 2 + block / 2);
    } else {
        // The first line's baseline on its rule: the label's top is one ascent above it.
        clueText_->setPosition(bs.width / 2, base[0] + shape.ascent * fs);
    }
    return box;
}

void ClueView::loadImageHint(int word) {
    PuzzleHelper* ph = PuzzleHelper::getInstance();
    pictureCaption_->setString(ph->getHintCategory(word));
    // Set whether or not the picture loads, so the frame and caption still make their entry.
    kind_ = Kind::PICTURE;
    picture_ = loadPicture(ph->getHintImagePath(word, 0));
    if (picture_) {
        const eng::Size fs = pictureFrame_->getContentSize();
        picture_->setPosition(fs.width / 2, fs.height / 2);
        const eng::Size cs = picture_->getContentSize();
        // Scaling by the longer side keeps the proportions and holds both sides within the limit.
        picture_->setScale(pictureFitScale(std::max(cs.width, cs.height), kPictureUnits));
        pictureFrame_->addChild(picture_.get(), kPictureZ);
    }
    placeOffscreen(pictureFrame_.get(), pictureCaption_.get(), false);
}

void ClueView::loadEmojisHint(int word) {
    PuzzleHelper* ph = PuzzleHelper::getInstance();
    emojiCaption_->setString(ph->getHintCategory(word));
    kind_ = Kind::EMOJI;
    // Clears its own sprites first, so loading twice does not stack them.
    for (auto& e : emojis_) e->removeFromParent();
    emojis_.clear();
    const int n = ph->getNofImages(word);
    const eng::Size bs = emojiBox_->getContentSize();
    // Spacing and size come from the number of pictures and the box, less the margin, so all of
    // them share one row.
    const EmojiFit fit = emojiFit(n, bs.width, bs.height, kEmojiMargin);
    for (int i = 0; i < n; ++i) {
        eng::Ptr<eng::Sprite> e = loadPicture(ph->getHintImagePath(word, i));
        // A picture that cannot be loaded leaves its place empty; the others keep their positions,
        // which depend on n and i alone.
        if (!e) continue;
        e->setPosition(emojiX(n, i, bs.width, fit.spacing), bs.height / 2);
        const eng::Size cs = e->getContentSize();
        e->setScale(pictureFitScale(std::max(cs.width, cs.height), fit.size));
        emojiBox_->addChild(e.get(), kPictureZ);
        emojis_.push_back(e);
    }
    placeOffscreen(emojiBox_.get(), emojiCaption_.get(), false);
}

void ClueView::loadGifHint(int word, bool crossFade) {
    PuzzleHelper* ph = PuzzleHelper::getInstance();
    animCaption_->setString(ph->getHintCategory(word));
    kind_ = Kind::ANIMATION;
    crossFade_ = crossFade;
    delays_ = ph->getFrameDelays(word);
    const int n = ph->getNofImages(word);
    const eng::Size fs = animFrame_->getContentSize();
    // Frames draw above the frame's white backing, earlier frames in front, the cover on top.
    const int top = 2 * n + kPictureZ;
    if (n > 0) {
        // The cover keeps the first frame on screen while the loop starts.
        if (eng::Ptr<eng::Sprite> cover = loadPicture(ph->getHintImagePath(word, 0))) {
            cover->setPosition(fs.width / 2, fs.height / 2);
            const eng::Size cs = cover->getContentSize();
            cover->setScale(pictureFitScale(std::max(cs.width, cs.height), kAnimationUnits));
            cover->setName("cover");
            animFrame_->addChild(cover.get(), top - n);
            // The cover goes after 1.35 seconds, a little later than the 1.3 second start of the
            // loop, so the two overlap.
            cover->runAction(eng::Sequence::create({eng::DelayTime::create(1.35f), eng::RemoveSelf::create()}));
        }
    }
    for (int i = 0; i < n; ++i) {
        eng::Ptr<eng::Sprite> f = loadPicture(ph->getHintImagePath(word, i));
        if (!f) continue;
        f->setPosition(fs.width / 2, fs.height / 2);
        const eng::Size cs = f->getContentSize();
        f->setScale(pictureFitScale(std::max(cs.width, cs.height), kAnimationUnits));
        // Cross-fading works through opacity, so those frames stay visible but transparent; the
        // plain mode switches visibility instead.
        if (crossFade) f->setOpacity(0);
        else f->setVisible(false);
        animFrame_->addChild(f.get(), top - n - i);
        frames_.push_back(f);
    }
    // Registered under kGifKey so that reset can cancel it. A single picture needs no loop.
    if (n > 1) host_->scheduleOnce([this](float) { startGifAnim(); }, 1.3f, kGifKey);
    placeOffscreen(animFrame_.get(), animCaption_.get(), true);
}

// Lines up the steps of all frames in one sequence that repeats on the frame node. Four frames
// give 12 steps in plain mode and 11 with cross-fading, where the last frame has no fade.
void ClueView::startGifAnim() {
    std::vector<eng::FiniteTimeAction*> steps;
    const size_t n = frames_.size();
    for (size_t i = 0; i < n; ++i) {
        eng::Sprite* f = frames_[i].get();
        // A frame without a listed delay stays for 0.3 seconds.
        const float d = i < delays_.size() ? static_cast<float>(delays_[i]) : 0.3f;
        if (!crossFade_) {
            steps.push_back(eng::CallFunc::create([f] { f->setVisible(true); }));
            steps.push_back(eng::DelayTime::create(d));
            steps.push_back(eng::CallFunc::create([f] { f->setVisible(false); }));
        } else {
            steps.push_back(eng::CallFunc::create([f] {
                // A fade left over from the previous handover would otherwise go on lowering the
                // opacity set here.
                f->stopAllActions();
                f->setOpacity(255);
            }));
            steps.push_back(eng::DelayTime::create(d));
            if (i + 1 < n) {
                eng::Sprite* next = frames_[i + 1].get();
                // The next frame turns fully opaque behind this one before the fade, so the white
                // backing does not shine through. The last frame needs no such step, as the
                // restart puts the first frame back in front of it.
                steps.push_back(eng::CallFunc::create([f, next] {
                    f->runAction(eng::FadeOut::create(0.2f));
                    next->stopAllActions();
                    next->setOpacity(255);
                }));
            }
        }
    }
    if (steps.empty()) return;
    // This also ends a slide still running on the frame, so the entry must be over before the
    // start timer fires.
    animFrame_->stopAllActions();
    animFrame_->runAction(eng::RepeatForever::create(eng::Sequence::create(steps)));
}

namespace {

// The node stays hidden through the delay, then moves step by step. Absolute steps go to an x at
// the given y; relative ones shift x and leave y alone.
eng::Sequence* slideIn(float delay, const std::vector<SlideStep>& steps, float y) {
    std::vector<eng::FiniteTimeAction*> parts{eng::DelayTime::create(delay), eng::Show::create()};
    for (const SlideStep& s : steps) {
        if (s.absolute) parts.push_back(eng::MoveTo::create(s.duration, eng::Vec2(s.value, y)));
        else parts.push_back(eng::MoveBy::create(s.duration, eng::Vec2(s.value, 0)));
    }
    return eng::Sequence::create(parts);
}

}  // namespace

void ClueView::runEntry(float t0) {
    eng::Node* box = activeBox();
    MpbLabel* caption = activeCaption();
    if (!box || !caption) return;
    const float from = t0 < 0 ? 0 : t0;
    // Must agree with the side that loadGifHint passes to placeOffscreen, or the caption would
    // start from the wrong edge.
    const bool captionFromRight = kind_ == Kind::ANIMATION;
    // The caption leads the box by about 0.07 seconds: for t0 = 0.5 they start at 0.83 and 0.9. A
    // negative t0 counts as 0.
    caption->runAction(slideIn(from + 1.0f / 3.0f, captionFromRight ? boxSlideSteps() : captionSlideSteps(),
                               caption->getPositionY()));
    box->runAction(slideIn(from + 0.4f, boxSlideSteps(), box->getPositionY()));
}

void ClueView::releaseTextures() {
    // The sprites go first so that nothing but the cache would hold the textures.
    reset();
    eng::TextureCache* tc = eng::TextureCache::getInstance();
    // The list covers every picture loaded since the last release, not just those of the current
    // clue.
    for (const std::string& key : textures_) tc->removeTextureForKey(key);
    textures_.clear();
}

// AchievementsScene.cpp: the header with the completion bar and filter, the icon grid, the
// detail panel and the way back to the lobby.
#include "rewards/AchievementsScene.h"

#include <algorithm>
#include <cstdio>

#include "app/MpbGame.h"
#include "app/MpbLabel.h"
#include "app/SceneHooks.h"
#include "engine/core/Actions.h"
#include "engine/core/Director.h"
#include "engine/nodes/LayerColor.h"
#include "engine/nodes/ProgressTimer.h"
#include "engine/nodes/Scale9Sprite.h"
#include "engine/ui/Button.h"
#include "menus/MenuArt.h"
#include "platform/PlatformCalls.h"
#include "rewards/AchievementPopup.h"
#include "rewards/AchievementRules.h"
#include "rewards/Achievements.h"

namespace rules = achievement_rules;

namespace {
constexpr const char* kFont = "fonts/MuseoSansRounded-900.ttf";
constexpr const char* kClick = "sounds/Guess_ButtonClick.mp3";
const eng::Color3B kPanelColour{26, 68, 99};
const eng::Color3B kGreen{126, 190, 34};
constexpr float kFilterBand = rules::kFooter;  // the filter row under the header
// The row slide and the delay before the panel content appears both use this time, so the panel is
// built when the rows have finished making room for it.
constexpr float kOpenTime = 0.2f;

// Places a node by a normalized position inside a parent of the given size.
void placeIn(eng::Node* n, const eng::Size& parent, float nx, float ny, eng::Vec2 anchor) {
    // The anchor decides which point of the node lands on the spot. In the 150-high title block,
    // ny 0.5 puts that point at y 75, whatever the size of the node.
    n->setAnchorPoint(anchor);
    n->setPosition(eng::Vec2(parent.width * nx, parent.height * ny));
}

// When the image is missing, an empty sprite takes its place, so callers use the result without a
// null check. The height of 6 is repeated in the scale of the progress fill; change both together.
eng::Ptr<eng::Node> bar(const eng::Color3B& colour, float w) {
    eng::Ptr<eng::Scale9Sprite> b = eng::Scale9Sprite::create("side-bar.png");
    eng::Ptr<eng::Node> n = b ? eng::Ptr<eng::Node>(b) : eng::Ptr<eng::Node>(eng::Sprite::create());
    n->setContentSize(eng::Size(w, 6));
    n->setColor(colour);
    return n;
}
}  // namespace

eng::Ptr<eng::Scene> AchievementsScene::createScene() { return makeTaggedScene(create(), kSceneTag); }

eng::Ptr<AchievementsScene> AchievementsScene::create() {
    // The pointer owns the layer from the start, so a failed init releases it on return and the
    // caller gets null.
    eng::Ptr<AchievementsScene> l(new AchievementsScene());
    return l->init() ? l : nullptr;
}

// Order matters here: the book must be set before anything is built, and progress must be counted
// before loadAchievementsScreen, because the grid writes the fractions as fixed text when it
// creates the icons.
bool AchievementsScene::init() {
    if (!initWithColor(eng::Color4B{14, 40, 59, 255})) return false;
    book_ = Achievements::getInstance();
    // Progress lives in memory and the start-up checks skip the first launch: count it now.
    book_->refreshProgress();
    auto close = menu_art::sprite("x-button-0.png");
    close->setName("x-button");
    close->setAnchorPoint(eng::Vec2(0, 0.5f));
    // The button is a child of the layer and not of the scroll view, so it stays put while the
    // header and icons scroll. Its z order of 1004 keeps it above the scroll view at 1.
    close->setPosition(eng::Vec2(5, visibleHeight - topBarHeight * coinBarCenterFactor));
    addChild(close, 1004);
    closeButton = close;
    loadAchievementsScreen(SHOW_ALL, false);
    // Unlocks are noticed by polling four times a second. An unchanged count costs only one
    // comparison of sizes.
    schedule([this](float) { refreshUnlocked(); }, 0.25f, "refresh-unlocked");
    inputEnabled = true;
    return true;
}

void AchievementsScene::refreshUnlocked() {
    // Only the number of unlocked ids is compared with the number noted at the last build. With 5
    // shown and 6 now in the book, the screen is rebuilt. If a popup delays that, the noted number
    // stays at 5, so a later tick tries again.
    if (book_->getUnlockedAchievementIds().size() == shownUnlocked_) return;
    // Not under a popup still announcing it: the player sees the change when it closes.
    if (getAchievementPopup() && getAchievementPopup()->isVisible()) return;
    updatePercent();
    // The force flag is needed because the filter has not changed and the call would otherwise
    // return early. The rebuild also closes an open detail panel, since the panel belongs to the
    // old grid.
    loadAchievementsScreen(visibility_, true);
}

void AchievementsScene::updatePercent() {
    const int unlocked = int(book_->getUnlockedAchievementIds().size());
    percent_ = rules::completionPercent(unlocked, int(book_->getAchievementIds().size()));
    // The casts give null for a node that was never created, so a missing bar or label is simply
    // skipped.
    if (auto* fill = dynamic_cast<eng::ProgressTimer*>(fill_.get())) fill->setPercentage(float(percent_));
    char text[16];
    std::snprintf(text, sizeof text, "%d%%", percent_);
    if (auto* l = dynamic_cast<eng::Label*>(percentLabel_.get())) l->setString(text);
}

// ---- building ----

void AchievementsScene::loadAchievementsScreen(ACHIEVEMENTS_VISIBILITY visibility, bool force) {
    // The first call creates the scroll view and the header, which then live as long as the scene.
    // Later calls replace only the grid, in the order list, icons, positions, scroll offset, radio
    // pictures.
    if (built_ && visibility == visibility_ && !force) return;
    // A filter change starts at the top; a refresh of the same list keeps the player's place.
    const bool keepPlace = built_ && force && visibility == visibility_;
    visibility_ = visibility;
    if (!scroll_) {
        scroll_ = eng::ScrollView::create();
        scroll_->setName("achievements-scroll");
        scroll_->setDirection(eng::ScrollView::Direction::VERTICAL);
        scroll_->setBounceEnabled(true);
        scroll_->setScrollBarEnabled(false);
        scroll_->setContentSize(eng::Size(visibleWidth, visibleHeight - topBarHeight));
        scroll_->setPosition(eng::Vec2(0, 0));
        addChild(scroll_, 1);
        buildHeader();
    }
    // Rows, icons, stroke and panel all hang below the grid, so removing it takes them off the
    // screen together. The panel pointer and open index must be reset with it: the index refers to
    // the old list and could point past the end of a shorter new one.
    if (grid_) {
        scroll_->removeChild(grid_.get());
        grid_ = nullptr;
    }
    panel_ = nullptr;
    openId_.clear();
    openIndex_ = -1;
    shownUnlocked_ = book_->getUnlockedAchievementIds().size();
    listed_ = visibility == SHOW_COMPLETED ? book_->getUnlockedAchievementIds() : book_->getAchievementIds();
    // Read this before placeContent, which resizes the inner container and jumps to the top.
    const eng::Vec2 offset = scroll_->getScrollOffset();
    buildGrid();
    placeContent();
    if (keepPlace) {
        const eng::Vec2 most = scroll_->getMaxScrollOffset();
        // The offset grows as the player scrolls down. If the rebuilt list allows at most 600 and
        // the player was at 900, the view lands on 600 instead of beyond the end.
        scroll_->jumpToOffset(eng::Vec2(0, std::min(offset.y, most.y)));
    }
    // The array index doubles as the enum value, here and in buildHeader, so the enum must keep
    // "all" at 0 and "completed" at 1.
    for (int i = 0; i < 2; ++i)
        if (radio_[i]) radio_[i]->loadTexture(i == int(visibility) ? "notify-checked.png" : "notify-unchecked.png", eng::TextureResType::PLIST);
    built_ = true;
}

void AchievementsScene::buildHeader() {
    // The header is a child of the scroll view and moves with the icons. Its own origin is at the
    // bottom: the filter band fills y 0 to kFilterBand and the title block starts above it.
    header_ = eng::Node::create();
    header_->setName("header");
    const eng::Size hs(visibleWidth, rules::kHeader + kFilterBand);
    header_->setContentSize(hs);
    scroll_->addChild(header_.get(), 2);
    // The upper 150 units hold the title block, the band under them the filter.
    const eng::Size top(visibleWidth, rules::kHeader);
    auto titleBlock = eng::Node::create();
    titleBlock->setName("title-block");
    titleBlock->setContentSize(top);
    titleBlock->setPosition(eng::Vec2(0, kFilterBand));
    header_->addChild(titleBlock.get());

    auto icon = menu_art::sprite("ico-in-game-achievements.png");
    icon->setName("header-icon");
    placeIn(icon.get(), top, 0.14f, 0.5f, eng::Vec2(0.5f, 0.5f));
    titleBlock->addChild(icon.get());

    // Used when the title label cannot be created; otherwise the bar takes the title's width.
    float titleWidth = 300;
    if (auto t = MpbLabel::create("Achievements", 60, MpbLabel::TTF)) {
        t->setName("title");
        t->setColor(eng::Color3B::white());
        placeIn(t.get(), top, 0.26f, 0.57f, eng::Vec2(0, 0.5f));
        titleBlock->addChild(t.get());
        // The content size ignores scaling, so the label's scale is multiplied in to get the width
        // seen on screen.
        titleWidth = t->getContentSize().width * t->getScaleX();
    }
    auto track = bar(kPanelColour, titleWidth);
    track->setName("progress-track");
    placeIn(track.get(), top, 0.26f, 0.33f, eng::Vec2(0, 0.5f));
    titleBlock->addChild(track.get());
    auto fillSprite = eng::Sprite::createWithSpriteFrameName("side-bar.png");
    if (!fillSprite) fillSprite = eng::Sprite::create();
    auto fill = eng::ProgressTimer::create(fillSprite.get());
    fill->setName("progress-fill");
    fill->setType(eng::ProgressTimer::Type::BAR);
    // The midpoint at x 0 and a change rate on x alone make the bar grow from left to right at
    // constant height.
    fill->setMidpoint(eng::Vec2(0, 0.5f));
    fill->setBarChangeRate(eng::Vec2(1, 0));
    fill->setColor(kGreen);
    // The bar sprite is stretched to the track's size.
    const eng::Size fs = fillSprite->getContentSize();
    // An empty fallback sprite has no size, and the check avoids dividing by zero. A 30 by 12
    // image under a 300 wide title would be scaled by 10 and 0.5.
    if (fs.width > 0 && fs.height > 0) fill->setScale(titleWidth / fs.width, 6 / fs.height);
    placeIn(fill.get(), top, 0.26f, 0.33f, eng::Vec2(0, 0.5f));
    titleBlock->addChild(fill.get());
    fill_ = fill;
    if (auto p = MpbLabel::create("0%", 18, MpbLabel::TTF)) {
        p->setName("percent");
        p->setColor(eng::Color3B::white());
        placeIn(p.get(), top, 0.88f, 0.24f, eng::Vec2(1, 0.5f));
        titleBlock->addChild(p.get());
        percentLabel_ = p;
    }
    // This has to follow the creation of both the fill and the label, because it writes to them;
    // until then the label reads "0%".
    updatePercent();

    // The filter: two radio buttons, each with a label that selects it too.
    const char* names[2] = {"Show All", "Show Completed"};
    const float xs[2] = {visibleWidth * 0.1f, visibleWidth * 0.52f};
    for (int i = 0; i < 2; ++i) {
        auto radio = eng::ImageView::create(i == 0 ? "notify-checked.png" : "notify-unchecked.png", eng::TextureResType::PLIST);
        if (!radio) radio = eng::ImageView::create();
        radio->setName(i == 0 ? "radio-all" : "radio-completed");
        radio->setScale(1.3f);
        radio->setPosition(eng::Vec2(xs[i], kFilterBand / 2));
        radio->setTouchEnabled(true);
        // A copy for each pass of the loop, captured by value, so both the radio and its label
        // keep their own filter after the loop ends.
        const auto v = ACHIEVEMENTS_VISIBILITY(i);
        radio->addTouchEventListener([this, v](eng::Ref*, eng::Widget::TouchEventType t) {
            if (t == eng::Widget::TouchEventType::ENDED) selectVisibility(v);
        });
        header_->addChild(radio.get());
        radio_[i] = radio;

        auto tap = eng::Widget::create();
        tap->setName(i == 0 ? "label-all" : "label-completed");
        tap->setAnchorPoint(eng::Vec2(0, 0.5f));
        tap->setPosition(eng::Vec2(xs[i] + 30, kFilterBand / 2));
        if (auto l = menu_art::ttf(names[i], kFont, 22, eng::Color3B::white())) {
            l->setAnchorPoint(eng::Vec2(0, 0));
            // The touch widget takes the size of the text, so a tap anywhere on the words counts.
            tap->setContentSize(l->getContentSize());
            tap->addChild(l.get());
        }
        tap->setTouchEnabled(true);
        tap->addTouchEventListener([this, v](eng::Ref*, eng::Widget::TouchEventType t) {
            if (t == eng::Widget::TouchEventType::ENDED) selectVisibility(v);
        });
        header_->addChild(tap.get());
    }
}

void AchievementsScene::selectVisibility(ACHIEVEMENTS_VISIBILITY v) {
    // Tapping the filter already in use returns before the click sound, so the list is neither
    // rebuilt nor scrolled to the top.
    if (!inputEnabled || v == visibility_) return;
    game->playSound(kClick);
    loadAchievementsScreen(v, false);
}

void AchievementsScene::buildGrid() {
    // This method only creates the nodes; placeContent gives them their positions and must run
    // after it. icons_[i] always belongs to listed_[i], and the touch and panel code relies on
    // that pairing.
    gap_ = rules::iconGap(visibleWidth);
    grid_ = eng::Node::create();
    grid_->setName("icon-grid");
    scroll_->addChild(grid_.get(), 1);
    icons_.clear();
    rows_.clear();
    const int rows = rules::iconRows(int(listed_.size()));
    for (int r = 0; r < rows; ++r) {
        // Row nodes start at the origin and the icons inside them carry grid coordinates. Moving
        // one row node therefore shifts all its icons and fractions together, which is how the
        // panel gets its space.
        auto row = eng::Node::create();
        row->setName("row-" + std::to_string(r));
        grid_->addChild(row.get(), 1);
        rows_.push_back(row);
    }
    for (size_t i = 0; i < listed_.size(); ++i) {
        const std::string& id = listed_[i];
        const bool unlocked = book_->isUnlocked(id);
        // The touch target is the icon itself kept transparent; a visible copy sits inside it.
        auto icon = eng::ImageView::create(id + ".png", eng::TextureResType::PLIST);
        if (!icon) {
            icon = eng::ImageView::create();
            // The size is divided by the same 2.9 used as the scale below, so an icon without a
            // picture still has a touch area of one full cell.
            icon->setContentSize(eng::Size(rules::kCell / 2.9f, rules::kCell / 2.9f));
        }
        icon->setName("icon-" + id);
        icon->setScale(2.9f);
        // Transparent itself, without fading the copy it carries.
        icon->setCascadeOpacityEnabled(false);
        if (eng::Node* picture = icon->getVirtualRenderer()) picture->setOpacity(0);
        icon->setTouchEnabled(true);
        // Touches are passed on, so a drag that begins on an icon can still scroll the list.
        icon->setSwallowTouches(false);
        icon->addTouchEventListener([this](eng::Ref* s, eng::Widget::TouchEventType t) { onTouchAchievementIcon(s, t); });
        auto copy = eng::Sprite::createWithSpriteFrameName(id + ".png");
        if (copy) {
            copy->setName("icon-image");
            // The copy is placed in the icon's unscaled coordinates and inherits its scale of 2.9.
            // Locked pictures are drawn at about a quarter of full opacity.
            copy->setPosition(eng::Vec2(icon->getContentSize().width / 2, icon->getContentSize().height / 2));
            copy->setOpacity(unlocked ? 255 : 64);
            icon->addChild(copy.get());
        }
        // Integer division picks the row: with three icons per row, index 7 would go to row 2. The
        // row count above must therefore cover the last index.
        eng::Node* row = rows_[i / rules::kPerRow].get();
        row->addChild(icon.get());
        icons_.push_back(icon);
        if (!unlocked) {
            char text[48];
            std::snprintf(text, sizeof text, "%d/%d", book_->getProgress(id), book_->getIntValue(id, "progress-base"));
            // Achievements without a count (solve times, social) show no fraction.
            if (rules::isCounted(id)) {
                if (auto l = menu_art::ttf(text, kFont, 14, eng::Color3B::white())) {
                    // placeContent finds the label by this name, so the prefix must be the same in
                    // both places.
                    l->setName("progress-" + id);
                    l->setAnchorPoint(eng::Vec2(0.5f, 1));
                    row->addChild(l.get());
                }
            }
        }
    }
}

void AchievementsScene::placeContent() {
    const int rows = rules::iconRows(int(listed_.size()));
    const float needed = rules::innerHeight(gap_, rows);
    const float viewH = scroll_->getContentSize().height;
    // Y runs upwards, so the inner height is also the top edge. If 500 is needed in a view of 800,
    // the inner height becomes 800 and the header sits at its upper end.
    scroll_->setInnerContainerSize(eng::Size(visibleWidth, std::max(needed, viewH)));
    // Shorter content than the view starts at the top all the same.
    const float top = scroll_->getInnerContainerSize().height;
    header_->setPosition(eng::Vec2(0, top - rules::kHeader - kFilterBand));
    // Kept as a member because showPanelContent computes the icon's centre again and must use the
    // same top as the icons did.
    gridTop_ = top - rules::kHeader - kFilterBand;
    grid_->setPosition(eng::Vec2(0, 0));
    for (size_t i = 0; i < icons_.size(); ++i) {
        const rules::Point c = rules::iconCentre(int(i), gap_, gridTop_);
        icons_[i]->setPosition(eng::Vec2(c.x, c.y));
        if (eng::Node* l = icons_[i]->getParent()->getChildByName("progress-" + listed_[i]))
            l->setPosition(eng::Vec2(c.x, c.y - rules::kCell / 2 - 2));
    }
    scroll_->jumpToTop();
}

eng::ImageView* AchievementsScene::getIcon(const std::string& id) const {
    // Returns null for an id the current filter leaves out, such as a locked one under "Show
    // Completed".
    for (size_t i = 0; i < listed_.size() && i < icons_.size(); ++i)
        if (listed_[i] == id) return icons_[i].get();
    return nullptr;
}

eng::Node* AchievementsScene::rowNode(int row) const {
    return row >= 0 && row < int(rows_.size()) ? rows_[size_t(row)].get() : nullptr;
}

// ---- the detail panel ----

void AchievementsScene::onTouchAchievementIcon(eng::Ref* sender, eng::Widget::TouchEventType type) {
    if (type != eng::Widget::TouchEventType::ENDED || !inputEnabled) return;
    auto* icon = dynamic_cast<eng::ImageView*>(sender);
    int index = -1;
    // The sender is matched by pointer, so an icon that is not in the current grid yields no index
    // and is ignored. A tap on the open icon closes its panel; a tap on another switches to it.
    for (size_t i = 0; i < icons_.size(); ++i)
        if (icons_[i].get() == icon) index = int(i);
    if (index < 0) return;
    if (index == openIndex_) {
        closePanel(true);
        return;
    }
    openPanel(index);
}

void AchievementsScene::closePanel(bool sound) {
    if (openIndex_ < 0) return;
    if (sound) game->playSound("sounds/CrossWord_AchievementView_Close.wav");
    // openIndex_ is needed to find both the rows to move and the stroke to remove, so it is
    // cleared last. Rows up to the open one never left y 0 and are skipped.
    const int row = openIndex_ / rules::kPerRow;
    for (int r = row + 1; r < int(rows_.size()); ++r) {
        eng::Node* n = rowNode(r);
        n->stopAllActions();
        n->runAction(eng::MoveTo::create(kOpenTime, eng::Vec2(0, 0)));
    }
    if (panel_) panel_->removeFromParent();
    panel_ = nullptr;
    if (eng::Node* s = icons_[size_t(openIndex_)]->getParent()->getChildByName("icon-stroke")) s->removeFromParent();
    openIndex_ = -1;
    openId_.clear();
}

void AchievementsScene::openPanel(int index) {
    const bool wasOpen = openIndex_ >= 0;
    const int row = index / rules::kPerRow;
    if (wasOpen) {
        // The rows then move straight to where the new panel wants them.
        if (panel_) panel_->removeFromParent();
        panel_ = nullptr;
        // This looks up the old icon's stroke and must run before openIndex_ takes the new index.
        // There may be none yet if the previous panel was still opening.
        if (eng::Node* s = icons_[size_t(openIndex_)]->getParent()->getChildByName("icon-stroke")) s->removeFromParent();
    }
    game->playSound("sounds/CrossWord_AchievementView_Open.wav");
    openIndex_ = index;
    openId_ = listed_[size_t(index)];
    const float shift = rules::panelShift(gap_);
    for (int r = 0; r < int(rows_.size()); ++r) {
        eng::Node* n = rowNode(r);
        const float want = r > row ? -shift : 0;
        // With four rows, moving from a panel in row 1 to one in row 0 sends row 1 down, while
        // rows 2 and 3 are already in place and are skipped. A row still in motion is never
        // skipped, as it may only be passing the wanted height.
        if (n->getPositionY() == want && n->getNumberOfRunningActions() == 0) continue;
        n->stopAllActions();
        n->runAction(eng::MoveTo::create(kOpenTime, eng::Vec2(0, want)));
    }
    const int shown = index;
    // Cancels the waiting build of an earlier tap. Closing and quickly reopening the same icon
    // would otherwise let the old timer pass the index check below and build a second panel.
    grid_->stopAllActionsByTag(7);
    auto later = eng::Sequence::create({eng::DelayTime::create(kOpenTime), eng::CallFunc::create([this, shown] {
                                            if (openIndex_ == shown) showPanelContent(shown);
                                        })});
    later->setTag(7);
    grid_->runAction(later);
}

void AchievementsScene::showPanelContent(int index) {
    const std::string& id = listed_[size_t(index)];
    // The icon's row and the grid both rest at the origin, so this one point serves for the stroke
    // in the row and the panel in the grid.
    const rules::Point c = rules::iconCentre(index, gap_, gridTop_);
    eng::Node* row = rowNode(index / rules::kPerRow);

    auto stroke = menu_art::sprite("icon-stroke.png");
    stroke->setName("icon-stroke");
    stroke->setPosition(eng::Vec2(c.x, c.y));
    row->addChild(stroke.get(), 2);

    const eng::Size ps(visibleWidth, rules::kPanel);
    auto panel = eng::LayerColor::create(eng::Color4B{kPanelColour.r, kPanelColour.g, kPanelColour.b, 255}, ps.width, ps.height);
    panel->setName("detail-panel");
    // Under the icon's row, clear of the progress line under the icons.
    const float panelTop = c.y - rules::kCell / 2 - 33;
    // The panel is placed by its lower edge, hence the subtracted height. It hangs on the grid at
    // z 3, above the rows at z 1, and does not move with any row.
    panel->setPosition(eng::Vec2(0, panelTop - ps.height));
    grid_->addChild(panel.get(), 3);
    panel_ = panel;

    auto shadow = eng::Scale9Sprite::create("drop-shadow.png");
    if (shadow) {
        shadow->setName("drop-shadow");
        shadow->setContentSize(eng::Size(ps.width, 13));
        shadow->setAnchorPoint(eng::Vec2(0, 1));
        // Anchored by its top edge at the panel's bottom, the shadow hangs 13 units below the
        // panel.
        shadow->setPosition(eng::Vec2(0, 0));
        panel->addChild(shadow.get());
    }
    auto arrow = menu_art::sprite("month-arrow.png");
    arrow->setName("arrow");
    arrow->setColor(kPanelColour);
    arrow->setRotation(-90);
    // The pictogram's tip stands about 15 above the panel, pointing at the icon; its base
    // merges into the panel's colour.
    arrow->setPosition(eng::Vec2(c.x, ps.height + 1));
    panel->addChild(arrow.get());

    if (auto name = MpbLabel::create(book_->getStringValue(id, "name", false), 38, MpbLabel::TTF)) {
        name->setName("name");
        name->setColor(eng::Color3B::white());
        placeIn(name.get(), ps, 0.06f, 0.8f, eng::Vec2(0, 0.5f));
        panel->addChild(name.get());
    }
    if (auto d = menu_art::ttf(book_->getStringValue(id, "description", false), kFont, 20, eng::Color3B::white())) {
        d->setName("description");
        d->setLineSpacing(-4);
        d->setMaxLineWidth(400);
        placeIn(d.get(), ps, 0.06f, 0.5f, eng::Vec2(0, 0.5f));
        panel->addChild(d.get());
    }
    // Claim only where tapping it does something: the follow and like pages.
    const bool claimable =
        !book_->isUnlocked(id) && book_->isSocialAchievement(id) && rules::claimAction(id) != rules::ClaimAction::None;
    // Above the Claim button the reward moves up so the two do not overlap.
    const float rewardY = claimable ? 0.7f : 0.48f;
    if (auto r = MpbLabel::create(std::to_string(book_->getIntValue(id, "reward")), 44, MpbLabel::TTF)) {
        r->setName("reward");
        r->setColor(eng::Color3B::white());
        placeIn(r.get(), ps, 0.84f, rewardY, eng::Vec2(0, 0.5f));
        panel->addChild(r.get());
    }
    auto coin = menu_art::sprite("coin.png");
    coin->setName("coin");
    coin->setScale(0.92f);
    placeIn(coin.get(), ps, 0.76f, rewardY, eng::Vec2(0.5f, 0.5f));
    panel->addChild(coin.get());

    if (claimable) {
        if (auto claim = eng::Button::create("btn-claim.png", "", "", eng::TextureResType::PLIST)) {
            claim->setTag(kClaimTag);
            // The button's name carries the achievement id; onClickClaimButton reads it back to
            // choose the action.
            claim->setName(id);
            claim->setColor(kGreen);
            claim->setTitleFontName(kFont);
            claim->setTitleFontSize(28);
            claim->setTitleText("Claim");
            claim->setTitleColor(eng::Color3B::white());
            placeIn(claim.get(), ps, 0.82f, 0.26f, eng::Vec2(0.5f, 0.5f));
            claim->addClickEventListener([this](eng::Ref* s) { onClickClaimButton(s); });
            panel->addChild(claim.get(), 2);
        }
    }

    // Bring the whole panel into view when it opens below the visible part.
    const eng::Vec2 bottom = panel->convertToWorldSpace(eng::Vec2(0, -13));
    if (bottom.y < 0) {
        eng::Vec2 off = scroll_->getScrollOffset();
        // With the edge at -80 and an offset of 200, the target is 200 + 80 + 10 = 290, leaving a
        // margin of 10, but never more than the largest offset.
        off.y = std::min(scroll_->getMaxScrollOffset().y, off.y - bottom.y + 10);
        scroll_->scrollToOffset(off, 0.3f);
    }
}

void AchievementsScene::onClickClaimButton(eng::Ref* sender) {
    auto* n = dynamic_cast<eng::Node*>(sender);
    if (!n || !inputEnabled) return;
    game->playSound(kClick);
    // Only the platform call is made here; nothing is unlocked or repainted. The screen follows
    // later, when refreshUnlocked sees the book's count change.
    switch (rules::claimAction(n->getName())) {
        case rules::ClaimAction::Follow: PCFollowOnTwitter(); break;
        case rules::ClaimAction::Like: PCFBLike(); break;
        case rules::ClaimAction::None: break;
    }
}

// ---- entering and leaving ----

void AchievementsScene::onEnter() {
    TvrLayer::onEnter();
    addTouch(closeButton.get());
    book_->showPendingUnlock();
}

void AchievementsScene::onExit() {
    // Uses the tag given to the scene in createScene, so whatever reads the previous scene can
    // recognise this screen.
    game->setPrevScene(kSceneTag);
    TvrLayer::onExit();
}

void AchievementsScene::onTouch(eng::Node* node) {
    if (node != closeButton.get()) return;
    game->playSound(kClick);
    showLobbyWithXAnim();
}

void AchievementsScene::onBackButtonPressed() {
    // The back button goes to the lobby at once, without the close button's animation.
    game->playSound(kClick);
    showLobbyScene(0);
}

void AchievementsScene::showLobbyWithXAnim() {
    // Input is blocked first, so taps on icons, filters and Claim do nothing during the wait. The
    // lobby is requested after eight steps of 1/30 second, about 0.27 seconds; adjust this delay
    // if the animation changes.
    inputEnabled = false;
    if (closeButton) closeButton->runAction(menu_art::frames("x-button-%d.png", 2, 8, 1.0f / 30, "x-button-0.png"));
    scheduleOnce([this](float dt) { showLobbyScene(dt); }, 8.0f / 30, "x anim");
}

void AchievementsScene::showLobbyScene(float) {
    // The unused float lets the method serve as a timer callback. Input is blocked here as well
    // because the back button arrives without passing through the animation.
    inputEnabled = false;
    SceneHooks::get().requestLobby("");
}

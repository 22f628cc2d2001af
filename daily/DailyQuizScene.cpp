// DailyQuizScene.cpp: building the calendar, month pages, day selection, playing, unlocking,
// downloads and leaving. The first-time hints are in DailyQuizTutorial.cpp.
#include "daily/DailyQuizScene.h"

#include <cstdio>

#include "app/FirebaseManager.h"
#include "app/ModalDialog.h"
#include "app/MpbGame.h"
#include "content/PuzzleHelper.h"
#include "daily/DailyQuizHelper.h"
#include "engine/core/Actions.h"
#include "engine/core/Director.h"
#include "engine/core/EventDispatcher.h"
#include "engine/core/EventListenerTouchOneByOne.h"
#include "engine/core/Layer.h"
#include "engine/nodes/Scale9Sprite.h"
#include "engine/render/ScenePreparer.h"
#include "engine/services/MessageBox.h"
#include "engine/ui/Button.h"
#include "menus/LobbyScene.h"
#include "menus/MenuArt.h"
#include "rewards/Achievements.h"
#include "sync/SyncHelper.h"
#if TAVORA_HAVE_PLAY
#include "play/GridScene.h"
#endif

namespace {
// Shows one month of daily quizzes as a grid of day cells, with a band above it for the selected
// day. Building goes from the fixed header to loadCalender, which remakes the cells of a month,
// and on to loadDaySelectedFrame, which refills the band. The band's button either unlocks the day
// for coins or plays it, downloading its archive first when needed; progress comes back through
// the helper's observer. Two flags guard the input: inputEnabled is off during a download or a
// closing animation, and leaving_ is set once a scene change has begun, so a second one cannot
// start.
constexpr const char* kClick = "sounds/Guess_ButtonClick.mp3";
constexpr const char* kFont = "fonts/MuseoSansRounded-900.ttf";
const eng::Color3B kGreen{126, 190, 34};
const eng::Color3B kLockedBlue{80, 111, 133};
const eng::Color3B kArrowGrey{128, 145, 157};
const eng::Color3B kFiller{61, 88, 108};

// Sizes of the day grid in calendar_ coordinates: the scale of a cell, the distance between rows
// and the height of the first row.
struct CellLayout {
    float scale, rowStep, topRow;
};
// Picks the grid by screen type. A month can need six rows, for instance 31 days starting on a
// Friday (5 fillers + 31 = 36 cells); with the type 0 values the sixth row then sits at 280 - 5 *
// 55 = 5.
CellLayout cellLayout(int s) {
    if (s == 2 || s == 3) return {1.0f, 70, 270};
    if (s == 0) return {0.8f, 55, 280};
    return {0.8f, 55, 290};
}

// Returns the buffer so that the call can stand inside a label's argument list. The format must
// take exactly one int, and the text lasts only until the caller's buffer is written again.
char* format(char* buf, size_t n, const char* fmt, int v) {
    std::snprintf(buf, n, fmt, v);
    return buf;
}
}  // namespace

// The tag given here is the one onExit reports as the previous scene.
eng::Ptr<eng::Scene> DailyQuizScene::createScene(int year, int month) {
    return makeTaggedScene(create(year, month), kSceneTag);
}

// Returns null when init fails; the half-built layer is then released with its pointer.
eng::Ptr<DailyQuizScene> DailyQuizScene::create(int year, int month) {
    eng::Ptr<DailyQuizScene> l(new DailyQuizScene());
    return l->init(year, month) ? l : nullptr;
}

DailyQuizScene::~DailyQuizScene() {
    // init sets helper_ only after the colour layer is up, hence the check. Removing by owner
    // leaves an observer set by someone else in place.
    if (helper_) helper_->removeProgressObserver(this);
}

bool DailyQuizScene::init(int year, int month) {
    if (!initWithColor(eng::Color4B{14, 40, 59, 255})) return false;
    helper_ = DailyQuizHelper::getInstance();
    screenType_ = game->getScreenType();
    // A negative year or a month outside 1..12 asks for the current month of the quiz clock, which
    // runs four hours ahead: at 20:00 on 31 January it already opens February. tm counts years
    // from 1900 and months from 0, so 119 and 1 mean February 2019.
    if (year < 0 || month < 1 || month > 12) {
        const std::tm now = helper_->getLocalTime();
        year = now.tm_year + 1900;
        month = now.tm_mon + 1;
    }
    year_ = year;
    month_ = month;
    // Must run before createCalender, which uses the band, the calendar layer, the ring and the
    // arrows made here.
    buildHeader();
    inputEnabled = true;
    createCalender();
    return true;
}

// Creates the parts that stay while months and days change. Positions are fractions of the visible
// size, chosen by screen type. The arrows and the ring are added to the scene itself, because
// band_ and calendar_ are emptied whenever their content is rebuilt.
void DailyQuizScene::buildHeader() {
    const float W = visibleWidth, H = visibleHeight;
    const int s = screenType_;
    auto close = menu_art::sprite("x-button-0.png");
    close->setName("x-button");
    close->setAnchorPoint(eng::Vec2(0, 0.5f));
    close->setPosition(eng::Vec2(5, H - topBarHeight * coinBarCenterFactor));
    addChild(close, 1004);
    closeButton = close;

    auto icon = menu_art::sprite("ico-calender.png");
    icon->setName("calendar-icon");
    auto title = menu_art::label("Daily Quiz", 92, eng::Color3B::white());
    if (s == 0) {
        icon->setPosition(eng::Vec2(0.2f * W, 0.85f * H));
        icon->setScale(0.75f);
    } else {
        icon->setPosition(eng::Vec2(0.12f * W, 0.83f * H));
    }
    addChild(icon, 1);
    if (title) {
        title->setName("title");
        title->setPosition(s == 0 ? eng::Vec2(0.55f * W, 0.85f * H) : eng::Vec2(0.59f * W, 0.83f * H));
        if (s == 0) title->setScale(0.75f);
        addChild(title, 1);
    }

    // Set before anything is placed in the band: band() and the progress text below scale by this
    // height.
    bandHeight_ = s == 2 ? 200 : 150;
    const float bandAt = s == 0 ? 0.6f : s == 3 ? 0.59f : 0.55f;
    bandBottom_ = H * bandAt;
    band_ = eng::LayerColor::create(eng::Color4B{24, 55, 77, 255}, W, bandHeight_);
    band_->setName("day-band");
    band_->setPosition(eng::Vec2(0, bandBottom_));
    addChild(band_, 2);
    eng::Ptr<eng::Node> shadow = eng::Scale9Sprite::create("drop-shadow.png");
    if (shadow) {
        shadow->setContentSize(eng::Size(W, 13));
        shadow->setAnchorPoint(eng::Vec2(0, 1));
        shadow->setPosition(eng::Vec2(0, bandBottom_));
        addChild(shadow, 2);
    }
    const float bandMiddle = bandBottom_ + bandHeight_ / 2;
    dayPrev_ = menu_art::sprite("day-arrow.png");
    dayPrev_->setName("day-arrow-previous");
    dayPrev_->setFlippedX(true);
    dayPrev_->setPosition(eng::Vec2(30, bandMiddle));
    addChild(dayPrev_, 1000);
    dayNext_ = menu_art::sprite("day-arrow.png");
    dayNext_->setName("day-arrow-next");
    dayNext_->setPosition(eng::Vec2(W - 30, bandMiddle));
    addChild(dayNext_, 1000);

    const float calAt = s == 0 ? 0.1f : s == 1 ? 0.11f : s == 2 ? 0.18f : 0.2f;
    calendarBottom_ = H * calAt;
    calendar_ = eng::Layer::create();
    calendar_->setName("calendar");
    calendar_->setContentSize(eng::Size(W, 400));
    calendar_->setPosition(eng::Vec2(0, calendarBottom_));
    addChild(calendar_, 3);
    monthPrev_ = menu_art::sprite("month-arrow.png");
    monthPrev_->setName("month-arrow-previous");
    monthPrev_->setFlippedX(true);
    monthPrev_->setPosition(eng::Vec2(125, calendarBottom_ + 350));
    addChild(monthPrev_, 1000);
    monthNext_ = menu_art::sprite("month-arrow.png");
    monthNext_->setName("month-arrow-next");
    monthNext_->setPosition(eng::Vec2(W - 125, calendarBottom_ + 350));
    addChild(monthNext_, 1000);

    ring_ = menu_art::sprite("day-stroke.png");
    ring_->setName("day-ring");
    if (s == 0 || s == 1) ring_->setScale(0.8f);
    // Hidden until a day is selected; loadCalender hides it again for each new page.
    ring_->setVisible(false);
    addChild(ring_, 1000);

    progress_ = menu_art::label("", 20, eng::Color3B::white());
    if (progress_) {
        progress_->setName("progress-text");
        progress_->setAlignment(eng::TextHAlignment::LEFT);
        progress_->setPosition(eng::Vec2(0.83f * W, bandBottom_ + 0.1f * bandHeight_));
        addChild(progress_, 1000);
    }
}

// Connects input and reports each time the scene comes on screen. The arrows go through addTouch
// to onTouch, while the close button gets a listener of its own with looser conditions.
void DailyQuizScene::onEnter() {
    TvrLayer::onEnter();
    for (eng::Node* n : {static_cast<eng::Node*>(dayPrev_.get()), static_cast<eng::Node*>(dayNext_.get()),
                         static_cast<eng::Node*>(monthPrev_.get()), static_cast<eng::Node*>(monthNext_.get())})
        addTouch(n);
    // The close button also works during a download (everything else waits for it), so a
    // player is never held on a slow transfer.
    if (closeButton && !closeListener_) {
        auto l = eng::EventListenerTouchOneByOne::create();
        l->setSwallowTouches(true);
        l->onTouchBegan = [this](eng::Touch* t, eng::Event*) {
            // A filled pendingArchive_ means that input is off because of a download, and only
            // then may the button work with inputEnabled false. Returning false leaves the touch
            // to others.
            if (leaving_ || (!inputEnabled && pendingArchive_.empty()) || !closeButton->isVisible() ||
                !touchInsideNode(closeButton.get(), t->getLocation()))
                return false;
            closeButton->setSpriteFrame("x-button-1.png");
            return true;
        };
        l->onTouchEnded = [this](eng::Touch* t, eng::Event*) {
            // Lifting the finger outside the button cancels the press and restores the normal
            // picture.
            if (!touchInsideNode(closeButton.get(), t->getLocation())) {
                closeButton->setSpriteFrame("x-button-0.png");
                return;
            }
            game->playSound(kClick);
            showLobbyWithXAnim();
        };
        eng::Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(l, closeButton.get());
        closeListener_ = l.get();
    }
    // Reports reach this calendar only while it is on screen, and only for its own archive.
    helper_->setProgressObserver(this, [this](const std::string& archive, int percent) {
        if (leaving_ || archive != pendingArchive_) return;
        quizDownloadProgressCallback(percent);
    });
    // Only one of the two is started, so a pending achievement waits for a later visit when the
    // tutorials are still to be shown.
    if (helper_->isTutorialsShown())
        Achievements::getInstance()->showPendingUnlock();
    else
        showTutorialFirstTime();
}

// Undoes the observer set in onEnter, so reports that arrive after the scene has left the screen
// do not touch its nodes.
void DailyQuizScene::onExit() {
    helper_->removeProgressObserver(this);
    game->setPrevScene(kSceneTag);
    TvrLayer::onExit();
}

void DailyQuizScene::createCalender() { loadCalender(month_, year_, true); }

// Builds one cell of the grid. Fillers of the previous month and days without a puzzle are plain
// nodes that take no clicks; the other types are buttons, tinted blue when locked and green
// otherwise, with a tick in place of the number when completed.
eng::Ptr<eng::Node> DailyQuizScene::createDay(int type, int day, eng::Vec2 position, float scale) {
    char text[8];
    eng::Ptr<eng::Node> cell;
    if (type == PREVIOUS_MONTH || type == NO_PUZZLE) {
        cell = eng::Node::create();
        cell->setContentSize(eng::Size(70, 70));
        cell->setAnchorPoint(eng::Vec2(0.5f, 0.5f));
        const eng::Color3B colour = type == PREVIOUS_MONTH ? kFiller : eng::Color3B::white();
        if (auto n = menu_art::ttf(format(text, sizeof text, type == PREVIOUS_MONTH ? "%02d" : "%d", day), kFont, 38, colour)) {
            n->setName("number");
            n->setPosition(eng::Vec2(35, 35));
            cell->addChild(n);
        }
    } else {
        eng::Ptr<eng::Button> b = eng::Button::create("day-circle.png", "", "", eng::TextureResType::PLIST);
        // Without the circle art an empty button of the same 70 by 70 size keeps the day
        // clickable.
        if (!b) {
            b = eng::Button::create();
            b->setContentSize(eng::Size(70, 70));
        }
        b->setPressedActionEnabled(false);
        b->setColor(type == LOCKED ? kLockedBlue : kGreen);
        // The tag carries the day number; cellOfDay, getSelectedDay and the day arrows read it
        // back.
        b->setTag(day);
        const eng::Size sz = b->getContentSize();
        if (type == COMPLETED) {
            auto tick = menu_art::sprite("day-tick.png");
            tick->setName("tick");
            tick->setPosition(eng::Vec2(sz.width / 2, sz.height / 2));
            b->addChild(tick, 1);
        } else if (auto n = menu_art::ttf(format(text, sizeof text, "%d", day), kFont, 38, eng::Color3B::white())) {
            n->setName("number");
            n->setPosition(eng::Vec2(sz.width / 2, sz.height / 2));
            b->addChild(n, 1);
        }
        // Only the day is captured. The month is read at the click, which works because a cell
        // lives no longer than the page that made it.
        b->addClickEventListener([this, day](eng::Ref*) {
            if (!inputEnabled || leaving_) return;
            game->playSound(kClick);
            loadDaySelectedFrame(day, month_, year_);
        });
        cell = b;
    }
    // Fillers use a negative number so that their names differ from this month's days: the
    // previous month's 31 becomes "day--31", this month's "day-31".
    cell->setName("day-" + std::to_string(type == PREVIOUS_MONTH ? -day : day));
    cell->setPosition(position);
    cell->setScale(scale);
    return cell;
}

// Rebuilds the page for a month: clears the old cells, draws the fillers and the days, and with
// select set also fills the band. A caller that passes false has to select a day itself, since the
// old selection is gone.
void DailyQuizScene::loadCalender(int month, int year, bool select) {
    const float W = visibleWidth;
    calendar_->removeAllChildren();
    // days_ and selected_ point at cells that were just removed from calendar_, so both are reset
    // before anything can read them.
    days_.clear();
    // -1 marks a day that was not drawn, such as 30 February or any day of a month without
    // puzzles.
    dayTypes_.assign(31, -1);
    selected_ = nullptr;
    ring_->setVisible(false);
    month_ = month;
    year_ = year;
    // Years outside 1582..4902 get an empty page. month_ and year_ are already stored, so the
    // month arrows can still lead back into the range.
    if (year < 1582 || year > 1582 + 3320) {
        band_->removeAllChildren();
        setEnableDaySelectionArrow(false, false);
        return;
    }
    char text[16];
    if (auto y = menu_art::label(format(text, sizeof text, "%d", year), 21, eng::Color3B{98, 141, 173})) {
        y->setName("year");
        y->setPosition(eng::Vec2(W / 2, 375));
        calendar_->addChild(y);
    }
    if (auto m = menu_art::ttf(DailyQuizHelper::getMonthName(month, true), kFont, 34, eng::Color3B::white())) {
        m->setName("month");
        m->setAdditionalKerning(12);
        m->setPosition(eng::Vec2(W / 2, 345));
        calendar_->addChild(m);
    }
    // Moves to each available day in turn, so the last one in the month ends up selected. With no
    // puzzle it stays 1, for which loadDaySelectedFrame finds no cell and leaves the band empty.
    int selection = 1;
    if (helper_->isQuizzesAvailableInMonth(month, year)) {
        const CellLayout L = cellLayout(screenType_);
        // Seven columns 75 apart span 450, so starting 225 left of the middle centres the grid.
        const float x0 = W / 2 - 225;
        const int w = DailyQuizHelper::getZeller(1, month, year);
        int pm = month, py = year;
        daily_rules::previousMonth(pm, py);
        const int prevDays = DailyQuizHelper::getMonthDays(pm, py);
        float y = L.topRow;
        int col = 0;
        // The weekday of day 1 is the number of fillers. February 2019 starts on a Friday, so w is
        // 5, and with 31 days in January the fillers are 27 to 31.
        for (; col < w; ++col)
            calendar_->addChild(createDay(PREVIOUS_MONTH, prevDays - w + 1 + col, eng::Vec2(x0 + 75 * col, y), L.scale));
        for (int d = 1; d <= DailyQuizHelper::getMonthDays(month, year); ++d) {
            int type = NO_PUZZLE;
            if (helper_->isQuizAvailable(d, month, year)) {
                type = daily_rules::dayType(true, helper_->getQuizStatus(d, month, year));
                selection = d;
            }
            dayTypes_[d - 1] = type;
            eng::Ptr<eng::Node> cell = createDay(type, d, eng::Vec2(x0 + 75 * col, y), L.scale);
            calendar_->addChild(cell);
            // Days without a puzzle are left out, which is why the day arrows step over them. The
            // order is ascending, as the arrows expect.
            if (type != NO_PUZZLE) days_.push_back(cell.get());
            // col continues from the fillers, so the first row may hold fewer days of this month;
            // after the seventh column the next row starts lower.
            if (++col == 7) {
                col = 0;
                y -= L.rowStep;
            }
        }
    } else if (auto none = menu_art::ttf("NO PUZZLES\nARE AVAILABLE", kFont, 44, kFiller)) {
        none->setName("no-puzzles");
        none->setAlignment(eng::TextHAlignment::CENTER);
        none->setPosition(eng::Vec2(W / 2, 200));
        calendar_->addChild(none);
    }
    if (select) loadDaySelectedFrame(selection, month, year);
}

// Finds the cell by its tag among the days with a puzzle; null for any other day.
eng::Node* DailyQuizScene::cellOfDay(int day) const {
    for (eng::Node* n : days_)
        if (n->getTag() == day) return n;
    return nullptr;
}

// 0 means that no day is selected.
int DailyQuizScene::getSelectedDay() const { return selected_ ? selected_->getTag() : 0; }

int DailyQuizScene::typeOfDay(int day) const {
    return day >= 1 && day <= int(dayTypes_.size()) ? dayTypes_[day - 1] : -1;
}

// Null when the band shows no such button, as for a completed day or an empty band.
eng::Button* DailyQuizScene::getActionButton() const {
    return band_ ? dynamic_cast<eng::Button*>(band_->getChildByName("play-or-unlock")) : nullptr;
}

// Turns fractions into a point inside the band: x of the visible width, y of the band height. On a
// band 150 high, 0.26 gives y = 39.
eng::Vec2 DailyQuizScene::band(float fx, float fy) const { return eng::Vec2(fx * visibleWidth, fy * bandHeight_); }

void DailyQuizScene::setEnableDaySelectionArrow(bool previous, bool next) {
    for (auto [arrow, on] : {std::pair{dayPrev_.get(), previous}, std::pair{dayNext_.get(), next}}) {
        if (!arrow) continue;
        arrow->setColor(on ? eng::Color3B::white() : kArrowGrey);
        // A grey arrow takes no touches (onTouch checks the flag the colour shows).
        arrow->setUserData(on ? arrow : nullptr);
    }
}

// Refills the band for one day: state or action button, price, date, label and picture. It looks
// the day up among the current cells, so the page of that month must be loaded first.
void DailyQuizScene::loadDaySelectedFrame(int day, int month, int year) {
    band_->removeAllChildren();
    eng::Node* cell = cellOfDay(day);
    if (!cell) {
        setEnableDaySelectionArrow(false, false);
        return;
    }
    // The cell's position is relative to calendar_, while the ring is a child of the scene, so the
    // point has to be converted.
    ring_->setPosition(calendar_->convertToWorldSpace(cell->getPosition()));
    ring_->setVisible(true);
    selected_ = cell;
    // The first puzzle day has no previous one and the last no next one; with a single puzzle day
    // both arrows are grey.
    setEnableDaySelectionArrow(cell != days_.front(), cell != days_.back());

    const int status = helper_->getQuizStatus(day, month, year);
    const bool tall = screenType_ == 2;
    if (status == DailyQuizHelper::COMPLETED) {
        auto tick = menu_art::sprite("day-tick.png");
        tick->setName("completed-tick");
        tick->setColor(kGreen);
        tick->setScale(0.89f);
        tick->setPosition(band(0.36f, 0.2f));
        band_->addChild(tick);
        if (auto t = menu_art::label("Completed!", 23, eng::Color3B::white())) {
            t->setName("completed");
            t->setAnchorPoint(eng::Vec2(0, 0.5f));
            t->setPosition(band(0.41f, 0.2f));
            band_->addChild(t);
        }
    } else {
        // Both open states share this button. Its title only mirrors the status, which
        // onClickPlayOrPurchase asks for again when tapped.
        eng::Ptr<eng::Button> b = eng::Button::create("button4.png", "", "", eng::TextureResType::PLIST);
        if (b) {
            b->setName("play-or-unlock");
            b->setColor(kGreen);
            b->setPosition(band(0.46f, 0.26f));
            b->setTitleFontName(kFont);
            b->setTitleFontSize(29);
            b->setTitleText(status == DailyQuizHelper::UNLOCKED ? "Play Now" : "Unlock");
            b->setPressedActionEnabled(false);
            b->addClickEventListener([this](eng::Ref* sender) { onClickPlayOrPurchase(sender); });
            band_->addChild(b);
        }
        if (status == DailyQuizHelper::LOCKED) {
            char price[16];
            const int P = FirebaseManager::getInstance()->getGameParamInt("daily_quiz_price");
            if (auto c = menu_art::label(format(price, sizeof price, "%d", P), 29, eng::Color3B::white())) {
                c->setName("cost");
                c->setAnchorPoint(eng::Vec2(0, 0.5f));
                c->setPosition(band(0.71f, 0.26f));
                band_->addChild(c);
            }
            auto coin = menu_art::sprite("coin.png");
            coin->setName("coin");
            coin->setScale(0.65f);
            coin->setPosition(band(0.66f, 0.26f));
            band_->addChild(coin);
        }
    }
    char date[64];
    std::snprintf(date, sizeof date, "%s %d, %d", DailyQuizHelper::getMonthName(month, false).c_str(), day, year);
    if (auto t = menu_art::label(date, 28, eng::Color3B{126, 202, 255})) {
        t->setName("date");
        t->setAnchorPoint(eng::Vec2(0, 0.5f));
        t->setPosition(tall ? band(0.32f, 0.51f) : band(0.32f, 0.55f));
        band_->addChild(t);
    }
    // getDayName and getIconUrl take only the day and answer from the helper's loaded month, so
    // that must be the month shown here.
    if (auto t = menu_art::label(helper_->getDayName(day), 37, eng::Color3B::white())) {
        t->setName("day-label");
        t->setAnchorPoint(eng::Vec2(0, 0.5f));
        t->setPosition(tall ? band(0.31f, 0.68f) : band(0.31f, 0.79f));
        // Long labels stop short of the right edge.
        t->setAutoScale(0.66f * visibleWidth);
        band_->addChild(t);
    }
    eng::Ptr<eng::Sprite> picture = eng::Sprite::create(helper_->getIconUrl(day));
    // A day whose own picture cannot be made shows the default one; if that fails too, the band
    // goes without a picture.
    if (!picture) picture = eng::Sprite::create("puzzles/daily_default/daily_default.webp");
    if (picture) {
        picture->setName("day-picture");
        const eng::Size ps = picture->getContentSize();
        // Scaling by the longer side keeps a picture that is not square within the same 128-unit
        // box.
        const float side = std::max(ps.width, ps.height);
        // 350-pixel pictures shown 128 units wide, whatever the art folder.
        if (side > 0) picture->setScale(128.0f / side);
        picture->setPosition(band(0.18f, 0.5f));
        band_->addChild(picture);
    }
}

// Moves the selection to the neighbour in days_, not to the next date: with puzzles on 3, 10 and
// 17 and 10 selected, next gives 17. At either end it returns before the click sound.
void DailyQuizScene::onClickDaySelectArrow(bool previous) {
    if (!selected_ || days_.empty()) return;
    size_t i = 0;
    while (i < days_.size() && days_[i] != selected_) ++i;
    if (i == days_.size()) return;
    if (previous && i == 0) return;
    if (!previous && i + 1 == days_.size()) return;
    game->playSound(kClick);
    loadDaySelectedFrame(days_[previous ? i - 1 : i + 1]->getTag(), month_, year_);
}

// Handles the four arrows registered in onEnter. Month arrows work on copies, and loadCalender
// stores the new month as it rebuilds the page.
void DailyQuizScene::onTouch(eng::Node* node) {
    if (leaving_ || !inputEnabled) return;
    if (node == dayPrev_.get() || node == dayNext_.get()) {
        if (node->getUserData()) onClickDaySelectArrow(node == dayPrev_.get());
    } else if (node == monthPrev_.get() || node == monthNext_.get()) {
        game->playSound(kClick);
        int m = month_, y = year_;
        if (node == monthPrev_.get())
            daily_rules::previousMonth(m, y);
        else
            daily_rules::nextMonth(m, y);
        loadCalender(m, y, true);
    }
}

// Acts on the status at the moment of the tap. An unlocked day is downloaded or opened; a locked
// one is paid for and then shown as unlocked, so playing it takes a second tap.
void DailyQuizScene::onClickPlayOrPurchase(eng::Ref*) {
    if (!inputEnabled || leaving_ || !selected_) return;
    game->playSound(kClick);
    const int d = selected_->getTag();
    const std::string id = daily_rules::dateId(d, month_, year_);
    const int status = helper_->getQuizStatus(d, month_, year_);
    if (status == DailyQuizHelper::UNLOCKED) {
        // The status is stored first, so its discard of old progress runs before the grid reads it.
        helper_->setQuizStatus(d, month_, year_, DailyQuizHelper::UNLOCKED);
        SyncHelper::getInstance()->syncDailyQuiz(id, 1);
        if (!helper_->isQuizDownloaded(d, month_, year_))
            startDayDownload(d);
        else
            openDay(d);
    } else if (status == DailyQuizHelper::LOCKED) {
        const int P = FirebaseManager::getInstance()->getGameParamInt("daily_quiz_price");
        // A negative price is refused because subtracting it would add coins. With a price of 50
        // and 40 coins the tap ends here, with no change to the day or the balance.
        if (P < 0 || game->getCoins() < P) return;
        helper_->setQuizStatus(d, month_, year_, DailyQuizHelper::UNLOCKED);
        game->addCoins(-P, true);
        FirebaseManager::getInstance()->spendCoins("daily_quiz_unlock", P);
        SyncHelper::getInstance()->updateCoins(-P);
        // The page is rebuilt so that the cell turns green. Selecting is done separately because
        // loadCalender itself would pick the last available day instead of the one just bought.
        loadCalender(month_, year_, false);
        loadDaySelectedFrame(d, month_, year_);
        SyncHelper::getInstance()->syncDailyQuiz(id, 1);
    }
}

// Locks the input and remembers which day is being fetched. The lock is lifted by
// quizDownloadProgressCallback when the helper reports success or failure.
void DailyQuizScene::startDayDownload(int d) {
    if (progress_) progress_->setString("Downloading[0%]...");
    inputEnabled = false;
    // Set before the download starts, so that even a report made during the call passes the
    // observer's name check.
    pendingArchive_ = daily_rules::archiveName(d, month_, year_);
    pendingDay_ = d;
    pendingMonth_ = month_;
    pendingYear_ = year_;
    helper_->downloadQuiz(d, month_, year_);
}

// Receives the reports for the pending archive. kUnpacked and -1 end the download; other values
// only update the text. 100 is not the end, since the archive still has to be unpacked.
void DailyQuizScene::quizDownloadProgressCallback(int p) {
    if (p == DailyQuizHelper::kUnpacked || p == -1) {
        inputEnabled = true;
        if (progress_) progress_->setString("");
        const int d = pendingDay_, m = pendingMonth_, y = pendingYear_;
        // From here on the close button follows inputEnabled again, and further reports for this
        // archive no longer match.
        pendingArchive_.clear();
        helper_->trackEvents(1, daily_rules::dateId(d, m, y));
        if (p == -1) {
            eng::MessageBox::show("Download failed",
                                  "The daily puzzle could not be downloaded. Check your internet connection and tap "
                                  "Play Now to try again.");
            return;
        }
        // openDay uses month_ and year_, which still match the pending date because the month
        // arrows were locked during the download.
        openDay(d);
        return;
    }
    char text[48];
    std::snprintf(text, sizeof text, "Downloading[%d%%]...", p);
    if (progress_) progress_->setString(text);
}

void DailyQuizScene::openDay(int d) {
    // When the puzzle cannot be set up, the calendar simply stays open and usable.
    if (!PuzzleHelper::getInstance()->initDailyQuiz(d, month_, year_)) return;
    showGridScene();
}

void DailyQuizScene::showGridScene() {
#if TAVORA_HAVE_PLAY
    if (leaving_) return;
    // Set before the replacement so that a lobby change still scheduled by the close button finds
    // it and does nothing.
    leaving_ = true;
    inputEnabled = false;
    eng::ScenePreparer::replaceScene(GridScene::createScene());
#endif
}

void DailyQuizScene::onBackButtonPressed() {
    // Back is ignored while input is off, so during a download only the close button leaves.
    if (!inputEnabled || leaving_) return;
    game->playSound(kClick);
    showLobbyScene(0);
}

void DailyQuizScene::showLobbyWithXAnim() {
    // inputEnabled does not stop a second tap on the close button during a download, so the
    // scheduled name is checked as well.
    if (leaving_ || isScheduled("show lobby")) return;
    inputEnabled = false;
    if (closeButton) closeButton->runAction(menu_art::frames("x-button-%d.png", 2, 8, 1.0f / 30, "x-button-0.png"));
    // The delay of 8/30, about 0.27 seconds, lets the button's animation be seen before the scene
    // goes.
    scheduleOnce([this](float dt) { showLobbyScene(dt); }, 8.0f / 30, "show lobby");
}

// The float is there for the scheduler, which passes the elapsed time; the back button passes 0.
void DailyQuizScene::showLobbyScene(float) {
    if (leaving_) return;
    leaving_ = true;
    inputEnabled = false;
    eng::Director::getInstance()->replaceScene(LobbyScene::createScene(""));
}

// ListPageViewTest.cpp: list selection events and page turning on the virtual clock.
#include "UiTestSupport.h"
#include "engine/ui/ImageView.h"
#include "engine/ui/ListView.h"
#include "engine/ui/PageView.h"

using eng::ListView;
using eng::PageView;
using eng::Size;
using eng::Vec2;
using eng::Widget;

namespace {

// Rows 100 high in a 400-high list at (0, 100): row i spans screen y 400-100i .. 500-100i
// while the list is at its top.
class ListViewTest : public uitest::UiFixture, public ::testing::WithParamInterface<bool> {
protected:
    void SetUp() override {
        // The base set-up creates the scene, so it has to run before the list is added to it.
        UiFixture::SetUp();
        list_ = ListView::create();
        list_->setContentSize(Size(400, 400));
        list_->setPosition(0, 100);
        list_->setBounceEnabled(true);
        for (int i = 0; i < 10; ++i) {
            auto row = Widget::create();
            row->setContentSize(Size(400, 100));
            // Rows that take touches themselves and rows that do not must behave the same.
            row->setTouchEnabled(GetParam());
            list_->pushBackCustomItem(row.get());
        }
        list_->addEventListener([this](eng::Ref*, ListView::EventType t) {
            if (t == ListView::EventType::ON_SELECTED_ITEM_START) ++starts_;
            else {
                ++ends_;
                // The index is read inside the callback, so the tests also prove that the
                // selection is updated before the end event fires.
                lastEnd_ = list_->getCurSelectedIndex();
            }
        });
        scene()->addChild(list_.get());
        step();
    }
    // Right only while the list is at its top. Row 2 gives y 250; rows from 4 on fall below the
    // list's lower edge at y 100.
    Vec2 rowCentre(int i) const { return {200, 450.0f - 100 * i}; }
    eng::Ptr<ListView> list_;
    int starts_ = 0, ends_ = 0;
    // -1 is no row's index, so an end event that never came cannot pass for row 0.
    ssize_t lastEnd_ = -1;
};

}  // namespace

TEST_P(ListViewTest, ItemsAreStackedFromTheTop) {
    EXPECT_FLOAT_EQ(list_->getInnerContainerSize().height, 1000);
    EXPECT_EQ(list_->getItems().size(), 10u);
    // (0, 100) is the top left corner of the 100-high row, which must meet the list's top edge at
    // 100 + 400 = 500.
    Vec2 top = list_->getItem(0)->convertToWorldSpace(Vec2(0, 100));
    EXPECT_FLOAT_EQ(top.y, 500);
    EXPECT_EQ(list_->getIndex(list_->getItem(3)), 3);
}

TEST_P(ListViewTest, TapOnARowGivesOneSelectionEnd) {
    EXPECT_EQ(list_->getCurSelectedIndex(), -1);
    tap(rowCentre(2));
    EXPECT_EQ(starts_, 1);
    EXPECT_EQ(ends_, 1);
    EXPECT_EQ(lastEnd_, 2);
    EXPECT_EQ(list_->getCurSelectedIndex(), 2);
    // A small wobble under the drag threshold is still a tap.
    down(rowCentre(3));
    // The release is 4 units from the press and still inside row 3. The counters are not reset, so
    // the total becomes 2.
    move(rowCentre(3) + Vec2(0, 4));
    up(rowCentre(3) + Vec2(0, 4));
    EXPECT_EQ(ends_, 2);
    EXPECT_EQ(lastEnd_, 3);
}

TEST_P(ListViewTest, ADragThatScrollsSelectsNothing) {
    // Without inertia the offset stays put after the release, so it can be used below to work out
    // the row.
    list_->setInertiaScrollEnabled(false);
    drag(rowCentre(3), rowCentre(1), 12);
    EXPECT_EQ(ends_, 0);
    // The finger travels 200, from y 150 to 350. The bound is lower because the distance before
    // the drag starts may be lost.
    EXPECT_GT(list_->getScrollOffset().y, 150);
    stepSeconds(1);
    EXPECT_EQ(ends_, 0);
    // The next tap selects the row now under the finger.
    float off = list_->getScrollOffset().y;
    tap(rowCentre(0));
    EXPECT_EQ(ends_, 1);
    // The finger is 50 below the list's top edge, so it points at 50 + off in the content. With an
    // offset of 190 that is 240, and the division cut to a whole number gives row 2.
    EXPECT_EQ(lastEnd_, static_cast<ssize_t>((50 + off) / 100));
}

TEST_P(ListViewTest, TapBelowTheLastItemSelectsNothing) {
    auto shortList = ListView::create();
    shortList->setContentSize(Size(400, 400));
    // This list spans y 520..920, above the fixture's own list, which ends at 500. Its only row
    // sits at the top, y 820..920.
    shortList->setPosition(0, 520);
    auto row = Widget::create();
    row->setContentSize(Size(400, 100));
    shortList->pushBackCustomItem(row.get());
    int events = 0;
    shortList->addEventListener([&](eng::Ref*, ListView::EventType) { ++events; });
    scene()->addChild(shortList.get());
    step();
    tap({200, 600});  // inside the list, under its only row
    EXPECT_EQ(events, 0);
    tap({200, 870});
    // One tap on the row gives two events, the start and the end of the selection.
    EXPECT_EQ(events, 2);
}

// Each ListViewTest case runs twice, and GetParam() tells SetUp whether the rows take touches.
INSTANTIATE_TEST_SUITE_P(RowsTouchable, ListViewTest, ::testing::Values(false, true));

namespace {

class PageViewTest : public uitest::UiFixture {
protected:
    void SetUp() override {
        UiFixture::SetUp();
        pages_ = PageView::create();
        pages_->setContentSize(Size(400, 300));
        pages_->setPosition(100, 100);
        for (int i = 0; i < 3; ++i) {
            // The page gets no size here, as the page view gives it its own.
            auto p = Widget::create();
            pages_->addPage(p.get());
        }
        pages_->addEventListener([this](eng::Ref*, PageView::EventType) {
            ++turns_;
            turnedTo_ = pages_->getCurrentPageIndex();
        });
        scene()->addChild(pages_.get());
        step();
    }
    eng::Ptr<PageView> pages_;
    int turns_ = 0;
    ssize_t turnedTo_ = -1;
};

}  // namespace

TEST_F(PageViewTest, PagesTakeTheViewSize) {
    EXPECT_EQ(pages_->getPageCount(), 3u);
    EXPECT_EQ(pages_->getCurrentPageIndex(), 0);
    EXPECT_EQ(pages_->getItem(1)->getContentSize(), Size(400, 300));
    // Three pages of 400 side by side make 1200.
    EXPECT_FLOAT_EQ(pages_->getInnerContainerSize().width, 1200);
}

TEST_F(PageViewTest, ASwipeTurnsOnePageAndFiresOnce) {
    // 300 units in 10 frames is 30 a frame, or 1800 a second, and the whole path stays inside the
    // view's x 100..500.
    drag({450, 250}, {150, 250}, 10);  // a long, fast swipe to the left
    // A second of frames lets the turn finish, so the offset can be compared with exactly one page
    // width.
    stepSeconds(1);
    EXPECT_EQ(pages_->getCurrentPageIndex(), 1);
    EXPECT_FLOAT_EQ(pages_->getScrollOffset().x, 400);
    EXPECT_EQ(turns_, 1);
    EXPECT_EQ(turnedTo_, 1);

    drag({150, 250}, {450, 250}, 10);  // back to the right
    stepSeconds(1);
    EXPECT_EQ(pages_->getCurrentPageIndex(), 0);
    EXPECT_FLOAT_EQ(pages_->getScrollOffset().x, 0);
    EXPECT_EQ(turns_, 2);
}

// The finger moves 40 units in all, a tenth of the 400-wide page, and then rests for 18 frames so
// that no speed is left at release.
TEST_F(PageViewTest, AShortSlowDragSnapsBack) {
    down({300, 250});
    for (int i = 1; i <= 10; ++i) move({300.0f - 4 * i, 250});
    stepSeconds(0.3f);  // the finger rests: no flick
    up({260, 250});
    stepSeconds(1);
    EXPECT_EQ(pages_->getCurrentPageIndex(), 0);
    EXPECT_FLOAT_EQ(pages_->getScrollOffset().x, 0);
}

TEST_F(PageViewTest, TheFirstPageDoesNotTurnBackwardsAndTapsDoNotTurn) {
    drag({150, 250}, {450, 250}, 10);
    stepSeconds(1);
    EXPECT_EQ(pages_->getCurrentPageIndex(), 0);
    EXPECT_FLOAT_EQ(pages_->getScrollOffset().x, 0);
    // The count is taken after the swipe, so the test leaves open whether a swipe that stays on
    // page 0 fires an event and checks the tap alone.
    int before = turns_;
    tap({300, 250});
    stepSeconds(1);
    EXPECT_EQ(turns_, before);
}

TEST_F(PageViewTest, ScrollToPageMovesWithoutAnEvent) {
    pages_->scrollToPage(2);
    // The index changes at once, before any frame has moved the content. The offset reaches 2 *
    // 400 = 800 only after the turn time, with 0.1 s to spare.
    EXPECT_EQ(pages_->getCurrentPageIndex(), 2);
    stepSeconds(PageView::kTurnTime + 0.1f);
    EXPECT_FLOAT_EQ(pages_->getScrollOffset().x, 800);
    EXPECT_EQ(turns_, 0);
    pages_->setCurrentPageIndex(0);
    // No frame is run in between, so setting the index must jump straight to the page without a
    // timed scroll.
    EXPECT_FLOAT_EQ(pages_->getScrollOffset().x, 0);
}

// PageView.cpp: page layout and the one-page-per-swipe settle after a drag.
#include "engine/ui/PageView.h"

#include <algorithm>
#include <cmath>

namespace eng {

// Lays view-sized pages side by side, or top to bottom, and settles each finished drag on one of
// them. current_ is the page the view belongs to, -1 exactly while there are no pages, and each
// relayout jumps back to it. Dragging itself is left to the base class, which calls
// startAfterDragMotion on release; that picks the target page, updates current_, starts the timed
// scroll and then reports the turn.
Ptr<PageView> PageView::create() {
    Ptr<PageView> v(new PageView());
    return v->init() ? v : nullptr;
}

bool PageView::init() {
    if (!ScrollView::init()) return false;
    ScrollView::setDirection(Direction::HORIZONTAL);
    setBounceEnabled(true);
    // Gliding matters only while there are no pages, when the base class handles the release;
    // otherwise the release always scrolls to a page.
    setInertiaScrollEnabled(false);
    setScrollBarEnabled(false);
    return true;
}

void PageView::describe(NodeFields& out) const {
    ScrollView::describe(out);
    out["page"] = std::to_string(current_);
}

void PageView::setDirection(Direction d) {
    // BOTH and NONE become HORIZONTAL.
    ScrollView::setDirection(d == Direction::VERTICAL ? d : Direction::HORIZONTAL);
    layoutPages();
}

void PageView::setContentSize(const Size& s) {
    ScrollView::setContentSize(s);
    layoutPages();
}

void PageView::addPage(Widget* page) { insertPage(page, static_cast<ssize_t>(pages_.size())); }

void PageView::insertPage(Widget* page, ssize_t index) {
    if (!page) return;
    index = std::clamp<ssize_t>(index, 0, static_cast<ssize_t>(pages_.size()));
    pages_.insert(pages_.begin() + index, Ptr<Widget>(page));
    inner_->addChild(page);
    // The first page becomes current. Later, a page inserted at or before the current one shifts
    // the index so the same page stays shown: current 2 with an insert at 1 becomes 3.
    if (current_ < 0) current_ = 0;
    else if (index <= current_ && pages_.size() > 1) ++current_;
    layoutPages();
}

void PageView::removePage(Widget* page) {
    for (size_t i = 0; i < pages_.size(); ++i)
        if (pages_[i].get() == page) {
            // The return must follow at once, as the removal changes the vector being walked.
            removePageAtIndex(static_cast<ssize_t>(i));
            return;
        }
}

void PageView::removePageAtIndex(ssize_t index) {
    if (index < 0 || index >= static_cast<ssize_t>(pages_.size())) return;
    Ptr<Widget> page = pages_[static_cast<size_t>(index)];
    pages_.erase(pages_.begin() + index);
    inner_->removeChild(page.get(), true);
    if (pages_.empty()) current_ = -1;
    else if (index < current_ || current_ >= static_cast<ssize_t>(pages_.size())) --current_;
    layoutPages();
}

void PageView::removeAllPages() {
    for (auto& p : pages_) inner_->removeChild(p.get(), true);
    pages_.clear();
    current_ = -1;
    layoutPages();
}

Widget* PageView::getItem(ssize_t index) const {
    if (index < 0 || index >= static_cast<ssize_t>(pages_.size())) return nullptr;
    return pages_[static_cast<size_t>(index)].get();
}

// Page i sits at i widths from the left (or i heights from the top).
void PageView::layoutPages() {
    if (!inner_) return;
    // Counting at least one page keeps the container as large as the view when there are none.
    size_t n = std::max<size_t>(1, pages_.size());
    bool h = horizontal();
    inner_->setContentSize(h ? Size(size_.width * n, size_.height) : Size(size_.width, size_.height * n));
    for (size_t i = 0; i < pages_.size(); ++i) {
        Widget* p = pages_[i].get();
        p->setContentSize(size_);
        Vec2 a = p->getAnchorPoint();
        float x = h ? size_.width * i : 0;
        // Y grows upwards, so page 0 gets the highest position: with three pages 480 high it sits
        // at 960 and the last at 0.
        float y = h ? 0 : size_.height * (n - 1 - i);
        p->setPosition(x + a.x * size_.width, y + a.y * size_.height);
    }
    // The jump also ends a page turn in progress, leaving the view directly on its target page.
    if (current_ >= 0) jumpToOffset(offsetOfPage(current_));
    else jumpToOffset({0, 0});
}

Vec2 PageView::offsetOfPage(ssize_t index) const {
    return horizontal() ? Vec2(size_.width * index, 0) : Vec2(0, size_.height * index);
}

void PageView::setCurrentPageIndex(ssize_t index) {
    if (pages_.empty()) return;
    // Out-of-range indexes go to the nearest end page.
    current_ = std::clamp<ssize_t>(index, 0, static_cast<ssize_t>(pages_.size()) - 1);
    jumpToOffset(offsetOfPage(current_));
}

void PageView::scrollToPage(ssize_t index, float time) {
    if (pages_.empty()) return;
    // Set before the motion starts, so a relayout during the scroll lands on the target and not on
    // the old page.
    current_ = std::clamp<ssize_t>(index, 0, static_cast<ssize_t>(pages_.size()) - 1);
    scrollToOffset(offsetOfPage(current_), time, true);
}

void PageView::startAfterDragMotion() {
    if (pages_.empty()) {
        ScrollView::startAfterDragMotion();
        return;
    }
    bool h = horizontal();
    float page = h ? size_.width : size_.height;
    Vec2 off = getScrollOffset();
    // Signed distance from the resting place of the current page, positive towards the next one.
    float moved = (h ? off.x : off.y) - (h ? offsetOfPage(current_).x : offsetOfPage(current_).y);
    // Content moving left (offset growing) shows the next page; velocity is of the content.
    Vec2 v = dragVelocity();
    // The offset grows when content moves left or up, which is negative x but positive y, hence
    // the sign change on one axis only.
    float speed = h ? -v.x : v.y;
    ssize_t target = current_;
    // Distance or speed alone is enough. On a page 400 wide the limit is 60, so a drag of 70 turns
    // forward, even if the finger was flicking back at the end, because this test comes first.
    if (moved > page * kTurnFraction || speed > kFlickSpeed) target = current_ + 1;
    else if (moved < -page * kTurnFraction || speed < -kFlickSpeed) target = current_ - 1;
    // A swipe past the first or last page settles back on that page.
    target = std::clamp<ssize_t>(target, 0, static_cast<ssize_t>(pages_.size()) - 1);
    current_ = target;
    // Turns the offset into an inner container position, as jumpToOffset does.
    startAutoScrollTo(clampPosition(Vec2(-offsetOfPage(target).x, minPosition().y + offsetOfPage(target).y)),
                      kTurnTime, true);
    // Sent even when the view returns to the same page. The scroll is already running, so the
    // callback can replace it with another.
    if (pageCallback_) pageCallback_(this, EventType::TURNING);
}

}  // namespace eng

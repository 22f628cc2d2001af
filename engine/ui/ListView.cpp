// ListView.cpp: item layout and tap-to-select on top of the scroll gesture.
#include "engine/ui/ListView.h"

#include <algorithm>

#include "engine/core/Touch.h"

namespace eng {

// Stacks items along one axis inside the scroll view's inner container and turns undragged touches
// into selections. Adding or removing items and changing the margin, gravity, size or direction
// all end in doLayout, which resizes the container, places the items in items_ order and restores
// the scroll offset. A touch is matched to an item in handlePress and kept in pressed_ until
// handleRelease or handleCancel. The base class owns touchId_ and dragged_, so these handlers read
// them around their base calls in a fixed order.
Ptr<ListView> ListView::create() {
    Ptr<ListView> v(new ListView());
    return v->init() ? v : nullptr;
}

bool ListView::init() {
    if (!ScrollView::init()) return false;
    setDirection(Direction::VERTICAL);
    return true;
}

// BOTH and NONE become VERTICAL. The gravity is reset to the centre of the new cross axis, so a
// custom gravity has to be set after the direction.
void ListView::setDirection(Direction d) {
    ScrollView::setDirection(d == Direction::HORIZONTAL ? d : Direction::VERTICAL);
    gravity_ = direction_ == Direction::HORIZONTAL ? Gravity::CENTER_VERTICAL : Gravity::CENTER_HORIZONTAL;
    doLayout();
}

void ListView::pushBackCustomItem(Widget* item) { insertCustomItem(item, static_cast<ssize_t>(items_.size())); }

void ListView::insertCustomItem(Widget* item, ssize_t index) {
    if (!item) return;
    // Out-of-range indexes are pulled in rather than refused: with 3 items, -5 inserts at the
    // front and 99 appends.
    index = std::clamp<ssize_t>(index, 0, static_cast<ssize_t>(items_.size()));
    items_.insert(items_.begin() + index, Ptr<Widget>(item));
    inner_->addChild(item);
    doLayout();
}

void ListView::removeItem(ssize_t index) {
    if (index < 0 || index >= static_cast<ssize_t>(items_.size())) return;
    // This reference keeps the item alive after the erase, until removeChild has finished with it.
    Ptr<Widget> item = items_[static_cast<size_t>(index)];
    items_.erase(items_.begin() + index);
    inner_->removeChild(item.get(), true);
    if (curSelected_ >= static_cast<ssize_t>(items_.size())) curSelected_ = -1;
    // A touch still down on the list no longer ends in a selection, because handleRelease needs
    // pressed_ >= 0.
    pressed_ = -1;
    doLayout();
}

// On an empty list this passes -1, which removeItem ignores.
void ListView::removeLastItem() { removeItem(static_cast<ssize_t>(items_.size()) - 1); }

void ListView::removeAllItems() {
    // Only the items leave the inner container; children added to it by other means stay.
    for (auto& it : items_) inner_->removeChild(it.get(), true);
    items_.clear();
    curSelected_ = pressed_ = -1;
    doLayout();
}

Widget* ListView::getItem(ssize_t index) const {
    if (index < 0 || index >= static_cast<ssize_t>(items_.size())) return nullptr;
    return items_[static_cast<size_t>(index)].get();
}

ssize_t ListView::getIndex(Widget* item) const {
    for (size_t i = 0; i < items_.size(); ++i)
        if (items_[i].get() == item) return static_cast<ssize_t>(i);
    return -1;
}

void ListView::setItemsMargin(float m) {
    margin_ = m;
    doLayout();
}

void ListView::setGravity(Gravity g) {
    gravity_ = g;
    doLayout();
}

void ListView::setContentSize(const Size& s) {
    ScrollView::setContentSize(s);
    // The base call only ever grows the inner container, so the layout has to set its size from
    // the items again.
    doLayout();
}

// Item sizes are scaled sizes (bounding boxes), placed through their anchors.
void ListView::doLayout() {
    if (!inner_) return;
    bool vertical = direction_ != Direction::HORIZONTAL;
    float total = 0;
    for (size_t i = 0; i < items_.size(); ++i) {
        Rect b = items_[i]->getBoundingBox();
        total += vertical ? b.size.height : b.size.width;
        // Margins go between items only: three items of 50 with margin 10 total 170.
        if (i + 1 < items_.size()) total += margin_;
    }
    // Read before the resize, because the vertical offset is measured from the top and depends on
    // the container height. With a view of 200 and content of 300, y = -60 is offset 40; when the
    // content grows to 350, the jump at the end puts y at -110 and the same items stay in view.
    Vec2 offset = getScrollOffset();
    Size in = vertical ? Size(size_.width, std::max(total, size_.height))
                       : Size(std::max(total, size_.width), size_.height);
    inner_->setContentSize(in);
    // Y grows upwards, so a vertical list starts at the container's top edge and works down.
    // Content shorter than the view therefore sits at the top, not the bottom.
    float at = vertical ? in.height : 0;
    for (auto& item : items_) {
        Size s(item->getContentSize().width * item->getScaleX(), item->getContentSize().height * item->getScaleY());
        Vec2 a = item->getAnchorPoint();
        Vec2 p;
        if (vertical) {
            float y = at - s.height;
            // A gravity that belongs to the other axis falls through to centring.
            float x = gravity_ == Gravity::LEFT ? 0
                      : gravity_ == Gravity::RIGHT ? in.width - s.width
                                                   : (in.width - s.width) / 2;
            // A node's position is where its anchor lies, so the anchor's share of the size is
            // added to the lower left corner.
            p = Vec2(x + a.x * s.width, y + a.y * s.height);
            at = y - margin_;
        } else {
            float y = gravity_ == Gravity::BOTTOM ? 0
                      : gravity_ == Gravity::TOP ? in.height - s.height
                                                 : (in.height - s.height) / 2;
            p = Vec2(at + a.x * s.width, y + a.y * s.height);
            at += s.width + margin_;
        }
        item->setPosition(p);
    }
    jumpToOffset(offset);
}

Vec2 ListView::offsetOfItem(ssize_t index) const {
    Widget* item = getItem(index);
    // An unknown index yields the current offset, so jumping to it moves nothing.
    if (!item) return getScrollOffset();
    Rect b = item->getBoundingBox();
    if (direction_ == Direction::HORIZONTAL) return {b.getMinX(), getScrollOffset().y};
    // Distance from the container's top down to the item's top: height 300 and an item top at 240
    // give 60.
    return {getScrollOffset().x, inner_->getContentSize().height - b.getMaxY()};
}

void ListView::jumpToItem(ssize_t index) { jumpToOffset(offsetOfItem(index)); }
void ListView::scrollToItem(ssize_t index, float time) { scrollToOffset(offsetOfItem(index), time, true); }

ssize_t ListView::itemFor(Widget* sender, Vec2 world) const {
    // A touch that began on a widget inside an item is traced up to the direct child of the inner
    // container. If that child is not an item the answer is -1, with no search by position.
    if (sender && sender != this) {
        for (Node* n = sender; n && n != inner_.get(); n = n->getParent()) {
            if (n->getParent() == inner_.get()) {
                auto* w = dynamic_cast<Widget*>(n);
                return w ? getIndex(w) : -1;
            }
        }
    }
    // Reached for touches on the list itself, or on a sender that is not below the inner
    // container. A touch in the margin between items finds nothing.
    Vec2 local = inner_->convertToNodeSpace(world);
    for (size_t i = 0; i < items_.size(); ++i)
        if (items_[i]->isVisible() && items_[i]->getBoundingBox().containsPoint(local))
            return static_cast<ssize_t>(i);
    return -1;
}

void ListView::handlePress(Touch* touch, Widget* sender) {
    // Must be read before the base call, which sets touchId_. It keeps a second finger, or a
    // repeated press of the same one, from starting another selection.
    bool fresh = touchId_ == -1;
    ScrollView::handlePress(touch, sender);
    if (!fresh || touch->getID() != touchId_) return;
    pressed_ = itemFor(sender, touch->getLocation());
    if (pressed_ < 0) return;
    // Set before the callback so that it can read the index. If the touch then becomes a drag, the
    // index stays but no END follows.
    curSelected_ = pressed_;
    if (listCallback_) listCallback_(this, EventType::ON_SELECTED_ITEM_START);
}

void ListView::handleRelease(Touch* touch, Widget* sender) {
    if (touch->getID() != touchId_) return;
    // The tap is judged and pressed_ cleared before the base call, since that call clears touchId_
    // and can run scroll callbacks. dragged_ stays set after a drag until the next press.
    bool tapped = !dragged_ && pressed_ >= 0;
    ssize_t item = pressed_;
    pressed_ = -1;
    ScrollView::handleRelease(touch, sender);
    if (!tapped) return;
    curSelected_ = item;
    if (listCallback_) listCallback_(this, EventType::ON_SELECTED_ITEM_END);
}

void ListView::handleCancel(Touch* touch, Widget* sender) {
    if (touch->getID() != touchId_) return;
    // With no pressed item there is no END event, while the base release still finishes the drag
    // and settles the content.
    pressed_ = -1;
    ScrollView::handleRelease(touch, sender);
}

}  // namespace eng

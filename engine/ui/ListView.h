// ListView.h: a scroll view that stacks its items and reports taps on them as selections.
#pragma once
#include "engine/ui/ScrollView.h"

namespace eng {

class ListView : public ScrollView {
public:
    enum class EventType { ON_SELECTED_ITEM_START, ON_SELECTED_ITEM_END };
    enum class Gravity { LEFT, RIGHT, CENTER_HORIZONTAL, TOP, BOTTOM, CENTER_VERTICAL };
    using ListCallback = std::function<void(Ref* sender, EventType type)>;

    static Ptr<ListView> create();
    bool init() override;
    const char* getClassName() const override { return "ListView"; }

    // Items are laid out from the top (vertical) or the left (horizontal), in order.
    void pushBackCustomItem(Widget* item);
    void insertCustomItem(Widget* item, ssize_t index);
    void removeItem(ssize_t index);
    void removeLastItem();
    void removeAllItems();
    Widget* getItem(ssize_t index) const;
    const std::vector<Ptr<Widget>>& getItems() const { return items_; }
    ssize_t getIndex(Widget* item) const;
    void setItemsMargin(float m);
    float getItemsMargin() const { return margin_; }
    // Placement across the scrolling direction.
    void setGravity(Gravity g);
    // Lays the items out now (changes do it too).
    void doLayout();
    void setContentSize(const Size& s) override;
    void setDirection(Direction d);

    // START on touch-down on an item, END on its release when the touch did not scroll.
    using ScrollView::addEventListener;
    void addEventListener(ListCallback cb) { listCallback_ = std::move(cb); }
    // The item of the last selection, -1 before any.
    ssize_t getCurSelectedIndex() const { return curSelected_; }
    // Scrolls so the item is at the top (vertical) or left (horizontal) as far as possible.
    void jumpToItem(ssize_t index);
    void scrollToItem(ssize_t index, float time);

protected:
    ListView() = default;
    void handlePress(Touch* touch, Widget* sender) override;
    void handleRelease(Touch* touch, Widget* sender) override;
    void handleCancel(Touch* touch, Widget* sender) override;
    // The item under a touch: the child of the inner container holding `sender`, or found by
    // position when the touch began on the list itself.
    ssize_t itemFor(Widget* sender, Vec2 world) const;
    Vec2 offsetOfItem(ssize_t index) const;

    std::vector<Ptr<Widget>> items_;
    float margin_ = 0;
    Gravity gravity_ = Gravity::CENTER_HORIZONTAL;
    ListCallback listCallback_;
    ssize_t curSelected_ = -1;
    ssize_t pressed_ = -1;
};

}  // namespace eng

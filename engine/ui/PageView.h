// PageView.h: a horizontal (or vertical) run of view-sized pages; a swipe turns one page.
#pragma once
#include "engine/ui/ScrollView.h"

namespace eng {

class PageView : public ScrollView {
public:
    enum class EventType { TURNING };
    using PageCallback = std::function<void(Ref* sender, EventType type)>;

    // A drag past this share of the page width, or a flick faster than kFlickSpeed, turns.
    static constexpr float kTurnFraction = 0.15f;
    static constexpr float kFlickSpeed = 300.0f;
    static constexpr float kTurnTime = 0.3f;

    static Ptr<PageView> create();
    bool init() override;
    const char* getClassName() const override { return "PageView"; }
    void describe(NodeFields& out) const override;

    // Pages take the view's size.
    void addPage(Widget* page);
    void pushBackCustomItem(Widget* page) { addPage(page); }
    void insertPage(Widget* page, ssize_t index);
    void removePage(Widget* page);
    void removePageAtIndex(ssize_t index);
    void removeAllPages();
    const std::vector<Ptr<Widget>>& getPages() const { return pages_; }
    Widget* getItem(ssize_t index) const;
    size_t getPageCount() const { return pages_.size(); }
    void setDirection(Direction d);
    void setContentSize(const Size& s) override;

    ssize_t getCurrentPageIndex() const { return current_; }
    // Jumps without an event.
    void setCurrentPageIndex(ssize_t index);
    // Scrolls there over `time` (default kTurnTime) without an event; the index changes at once.
    void scrollToPage(ssize_t index, float time = kTurnTime);
    void scrollToItem(ssize_t index, float time = kTurnTime) { scrollToPage(index, time); }

    // TURNING fires once for each swipe the finger ends (the index already updated).
    using ScrollView::addEventListener;
    void addEventListener(PageCallback cb) { pageCallback_ = std::move(cb); }

protected:
    PageView() = default;
    void startAfterDragMotion() override;
    void layoutPages();
    Vec2 offsetOfPage(ssize_t index) const;
    bool horizontal() const { return direction_ != Direction::VERTICAL; }

    std::vector<Ptr<Widget>> pages_;
    ssize_t current_ = -1;
    PageCallback pageCallback_;
};

}  // namespace eng

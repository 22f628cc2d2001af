// DownloadCategory.h: the dialog that shows a downloadable category's download: a spinner while
// it runs, a tick and "Done" once it is installed; a failure closes it with a message.
#pragma once
#include <functional>
#include <string>

#include "engine/core/Layer.h"
#include "engine/nodes/LayerColor.h"
#include "engine/nodes/Scale9Sprite.h"
#include "engine/nodes/Sprite.h"

class MpbLabel;
namespace eng {
class Touch;
class Event;
}  // namespace eng

class DownloadCategory : public eng::Layer {
public:
    enum EventType { DONE = 0, FAILED = 1, CLOSED = 2 };
    static constexpr float kWidth = 598, kHeight = 620;

    static eng::Ptr<DownloadCategory> createDialog();
    const char* getClassName() const override { return "DownloadCategory"; }
    void onEnter() override;
    void onExit() override;

    // Resets to "in progress" for this category and shows the dialog.
    void show(const std::string& categoryId);
    void hide(EventType event);
    void buttonEvent(EventType event);
    void downloadProgressCallback(const std::string& id, int value);
    bool isVisible() const { return shown_; }
    bool isComplete() const { return complete_; }
    const std::string& getCategoryId() const { return categoryId_; }

    // Called with the category id after the player closes the dialog with "Done".
    void setCompletionCallback(std::function<void(const std::string&)> cb) { completion_ = std::move(cb); }

    eng::Node* getButton() const { return button_.get(); }
    MpbLabel* getTitle() const { return title_.get(); }

protected:
    DownloadCategory() = default;
    bool initDialog();
    bool touchBegan(eng::Touch* t, eng::Event* e);
    void touchEnded(eng::Touch* t, eng::Event* e);

    eng::Ptr<eng::LayerColor> dim_;
    eng::Ptr<eng::Scale9Sprite> panel_;
    eng::Ptr<MpbLabel> title_;
    eng::Ptr<MpbLabel> wait_;
    eng::Ptr<eng::Sprite> tick_;
    eng::Ptr<eng::Sprite> spinner_;
    eng::Ptr<eng::Node> button_;
    std::string categoryId_;
    std::function<void(const std::string&)> completion_;
    bool shown_ = false;
    bool complete_ = false;
};

// InGameMessage.h: the game's own modal message, for when the system cannot show a dialog.
#pragma once
#include <deque>
#include <string>
#include <utility>

#include "engine/core/Layer.h"

namespace eng {
class Label;
class LayerColor;
}  // namespace eng

// Drawn with plain colour layers and a label only, so it still shows when the art or the fonts
// are what is missing. It dims the scene and takes every touch and the back key until the
// player taps "OK" (or presses back); messages that come meanwhile wait their turn.
class InGameMessage : public eng::Layer {
public:
    static constexpr const char* kName = "in-game-message";
    static constexpr const char* kOkName = "in-game-message-ok";
    static constexpr int kZOrder = 1000000;

    const char* getClassName() const override { return "InGameMessage"; }

    // Shows above every scene, in the director's notification node (or queues behind the one
    // showing). Main thread.
    static void present(const std::string& title, const std::string& message);
    // Installs present() as the engine's message-box fallback.
    static void install();

    const std::string& getTitle() const { return title_; }
    const std::string& getMessage() const { return message_; }

private:
    InGameMessage() = default;
    bool initWith(const std::string& title, const std::string& message);
    void dismiss();
    static void showNext();

    std::string title_, message_;
    eng::Node* ok_ = nullptr;
    eng::LayerColor* panel_ = nullptr;
    bool closing_ = false;
};

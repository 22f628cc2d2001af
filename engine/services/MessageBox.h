// MessageBox.h: alerts and yes/no questions; SDL dialogs in a window, recorded when headless.
#pragma once
#include <functional>
#include <string>
#include <vector>

namespace eng {

class MessageBox {
public:
    struct Record {
        std::string kind;  // "alert", "confirm", or "in-game" (shown by the fallback)
        std::string title;
        std::string message;
        bool answer = false;  // confirm only
    };

    // Headless (also when SDL video is not running or is a dummy driver) nothing is shown:
    // the call is recorded and a confirm takes its answer from the scripted queue. The flag
    // also governs OpenUrl.
    static void setHeadless(bool headless);
    static bool isHeadless();

    // Shown by the system; when the system cannot (no dialog helper under X, say) it goes to
    // the in-game fallback, so the player always gets to read it.
    static void show(const std::string& title, const std::string& message);
    using Presenter = std::function<void(const std::string& title, const std::string& message)>;
    // The game's own modal message (main thread). Empty to remove.
    static void setInGameFallback(Presenter fallback);
    // Replaces the system alert (tests): returns false when it could not show the message.
    static void setSystemAlert(std::function<bool(const std::string&, const std::string&)> alert);
    // Sends every alert to the in-game fallback, headless too (TAVORA_NO_SYSTEM_DIALOGS=1
    // in the environment sets it at start): how a machine without dialogs behaves.
    static void setSystemDialogsUnavailable(bool unavailable);
    // Asks and returns the answer (true = yes). Modal in a window.
    static bool ask(const std::string& title, const std::string& message,
                    const std::string& yes = "Yes", const std::string& no = "No");
    // Same as ask, handing the answer to the callback before returning.
    static void confirm(const std::string& title, const std::string& message,
                        const std::function<void(bool)>& answer, const std::string& yes = "Yes",
                        const std::string& no = "No");

    // Scripted answers for headless confirms, used in order; an empty queue answers "no".
    static void pushScriptedAnswer(bool yes);
    static size_t scriptedAnswersLeft();
    static void clearScriptedAnswers();

    // Dialogs seen while headless and every in-game fallback message, oldest first.
    static std::vector<Record> recorded();
    static void clearRecorded();
};

}  // namespace eng

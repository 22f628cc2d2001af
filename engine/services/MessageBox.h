// MessageBox.h: alerts and yes/no questions; SDL dialogs in a window, recorded when headless.
#pragma once
#include <functional>
#include <string>
#include <vector>

namespace eng {

class MessageBox {
public:
    struct Record {
        std::string kind;  // "alert" or "confirm"
        std::string title;
        std::string message;
        bool answer = false;  // confirm only
    };

    // Headless (also when SDL video is not running or is a dummy driver) nothing is shown:
    // the call is recorded and a confirm takes its answer from the scripted queue. The flag
    // also governs OpenUrl.
    static void setHeadless(bool headless);
    static bool isHeadless();

    static void show(const std::string& title, const std::string& message);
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

    // Dialogs seen while headless, oldest first.
    static std::vector<Record> recorded();
    static void clearRecorded();
};

}  // namespace eng

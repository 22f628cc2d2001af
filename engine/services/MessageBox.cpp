// MessageBox.cpp: SDL_ShowMessageBox when a real window system runs; a record otherwise.
#include "engine/services/MessageBox.h"

#include <SDL.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <mutex>

namespace eng {

namespace {

// Routes each alert and yes/no question to a system dialog, the game's own message or a list in
// memory. show tries the routes in a fixed order: gNoSystem skips the system, then gSystemAlert
// stands in for it, then realDialogs chooses between recording and an SDL box. What the system did
// not show goes to stderr and the fallback. ask looks at realDialogs alone and takes a scripted
// answer when that is false. The lists and the fallback are shared under one mutex.
std::atomic<bool> gHeadless{false};
// Only the exact value 1 turns this on. The first getenv keeps strcmp from a null pointer when the
// variable is unset.
std::atomic<bool> gNoSystem{std::getenv("TAVORA_NO_SYSTEM_DIALOGS") &&
                            std::strcmp(std::getenv("TAVORA_NO_SYSTEM_DIALOGS"), "1") == 0};
std::mutex gMutex;
std::deque<bool> gAnswers;
std::vector<MessageBox::Record> gRecords;
MessageBox::Presenter gFallback;
std::function<bool(const std::string&, const std::string&)> gSystemAlert;

// Worked out on every call, since the answer changes once SDL video starts. The dummy and
// offscreen drivers run without a screen, where nobody could answer a modal box.
bool realDialogs() {
    if (gHeadless) return false;
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0) return false;
    const char* driver = SDL_GetCurrentVideoDriver();
    return driver && std::strcmp(driver, "dummy") != 0 && std::strcmp(driver, "offscreen") != 0;
}

void record(const char* kind, const std::string& title, const std::string& message, bool answer) {
    std::lock_guard<std::mutex> lock(gMutex);
    gRecords.push_back({kind, title, message, answer});
}

}  // namespace

void MessageBox::setHeadless(bool headless) { gHeadless = headless; }

bool MessageBox::isHeadless() { return !realDialogs(); }

void MessageBox::show(const std::string& title, const std::string& message) {
    bool shown = false;
    if (gNoSystem) {
        shown = false;
    } else if (gSystemAlert) {
        shown = gSystemAlert(title, message);
    } else if (!realDialogs()) {
        record("alert", title, message, false);
        return;
    } else {
        shown = SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_INFORMATION, title.c_str(), message.c_str(),
                                         SDL_GetKeyboardFocus()) == 0;
    }
    if (shown) return;
    Presenter fallback;
    {
        // Copied under the lock but called after it: the fallback may itself call into MessageBox,
        // and record below locks the same non-recursive mutex.
        std::lock_guard<std::mutex> lock(gMutex);
        fallback = gFallback;
    }
    std::fprintf(stderr, "message: %s: %s\n", title.c_str(), message.c_str());
    // Without a fallback the stderr line is all that is left of the alert, and nothing is
    // recorded.
    if (!fallback) return;
    record("in-game", title, message, false);
    fallback(title, message);
}

void MessageBox::setInGameFallback(Presenter fallback) {
    std::lock_guard<std::mutex> lock(gMutex);
    gFallback = std::move(fallback);
}

void MessageBox::setSystemAlert(std::function<bool(const std::string&, const std::string&)> alert) {
    gSystemAlert = std::move(alert);
}

void MessageBox::setSystemDialogsUnavailable(bool unavailable) { gNoSystem = unavailable; }

bool MessageBox::ask(const std::string& title, const std::string& message, const std::string& yes,
                     const std::string& no) {
    if (!realDialogs()) {
        bool answer = false;
        {
            std::lock_guard<std::mutex> lock(gMutex);
            if (!gAnswers.empty()) {
                answer = gAnswers.front();
                gAnswers.pop_front();
            }
        }
        // Must come after the block above has released gMutex, which record locks again.
        record("confirm", title, message, answer);
        return answer;
    }
    const SDL_MessageBoxButtonData buttons[] = {
        {SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, 0, no.c_str()},
        {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, 1, yes.c_str()},
    };
    SDL_MessageBoxData data{};
    data.flags = SDL_MESSAGEBOX_INFORMATION;
    data.window = SDL_GetKeyboardFocus();
    data.title = title.c_str();
    data.message = message.c_str();
    data.numbuttons = 2;
    data.buttons = buttons;
    // Only button id 1 counts as yes. Closing the box without a choice gives -1, which reads as
    // no, like a dialog that failed to open.
    int hit = 0;
    if (SDL_ShowMessageBox(&data, &hit) != 0) return false;
    return hit == 1;
}

void MessageBox::confirm(const std::string& title, const std::string& message,
                         const std::function<void(bool)>& answer, const std::string& yes,
                         const std::string& no) {
    bool a = ask(title, message, yes, no);
    if (answer) answer(a);
}

void MessageBox::pushScriptedAnswer(bool yes) {
    std::lock_guard<std::mutex> lock(gMutex);
    gAnswers.push_back(yes);
}

size_t MessageBox::scriptedAnswersLeft() {
    std::lock_guard<std::mutex> lock(gMutex);
    return gAnswers.size();
}

void MessageBox::clearScriptedAnswers() {
    std::lock_guard<std::mutex> lock(gMutex);
    gAnswers.clear();
}

std::vector<MessageBox::Record> MessageBox::recorded() {
    std::lock_guard<std::mutex> lock(gMutex);
    return gRecords;
}

void MessageBox::clearRecorded() {
    std::lock_guard<std::mutex> lock(gMutex);
    gRecords.clear();
}

}  // namespace eng

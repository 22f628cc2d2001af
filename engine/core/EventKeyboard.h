// EventKeyboard.h: a key pressed or released. KEY_BACK (6) is the Android back key; the
// dispatcher's input entry point turns KEY_ESCAPE into KEY_BACK, so handlers see only BACK.
#pragma once
#include <string>

#include "engine/core/Event.h"

namespace eng {

class EventKeyboard : public Event {
public:
    enum class KeyCode {
        KEY_NONE = 0,
        KEY_PAUSE = 1,
        KEY_SCROLL_LOCK = 2,
        KEY_PRINT = 3,
        KEY_SYSREQ = 4,
        KEY_BREAK = 5,
        KEY_BACK = 6,
        KEY_BACKSPACE = 7,
        KEY_TAB = 8,
        KEY_ENTER = 9,
        KEY_SPACE = 10,
        KEY_DELETE = 11,
        KEY_LEFT_ARROW = 12,
        KEY_RIGHT_ARROW = 13,
        KEY_UP_ARROW = 14,
        KEY_DOWN_ARROW = 15,
        KEY_HOME = 16,
        KEY_END = 17,
        KEY_SHIFT = 18,
        KEY_CTRL = 19,
        KEY_ALT = 20,
        KEY_MENU = 21,
        KEY_F1 = 30, KEY_F2, KEY_F3, KEY_F4, KEY_F5, KEY_F6, KEY_F7, KEY_F8, KEY_F9, KEY_F10,
        KEY_F11, KEY_F12,
        KEY_0 = 50, KEY_1, KEY_2, KEY_3, KEY_4, KEY_5, KEY_6, KEY_7, KEY_8, KEY_9,
        KEY_A = 70, KEY_B, KEY_C, KEY_D, KEY_E, KEY_F, KEY_G, KEY_H, KEY_I, KEY_J, KEY_K, KEY_L,
        KEY_M, KEY_N, KEY_O, KEY_P, KEY_Q, KEY_R, KEY_S, KEY_T, KEY_U, KEY_V, KEY_W, KEY_X,
        KEY_Y, KEY_Z,
        // Only at the input entry point; delivered as KEY_BACK.
        KEY_ESCAPE = 120,
        // Short spellings.
        BACK = KEY_BACK,
        ESCAPE = KEY_ESCAPE,
        BACKSPACE = KEY_BACKSPACE,
        ENTER = KEY_ENTER,
        F11 = KEY_F11,
    };

    EventKeyboard(KeyCode code, bool pressed) : Event(Type::KEYBOARD), code_(code), pressed_(pressed) {}
    KeyCode getKeyCode() const { return code_; }
    bool isPressed() const { return pressed_; }

    // "back", "escape", "enter", "backspace", "space", "tab", "f1".."f12", a single letter
    // or digit (any case); KEY_NONE when unknown. Used by the automation `key` command.
    static KeyCode keyCodeFromName(const std::string& name);
    // The letter of KEY_A..KEY_Z (upper case), or 0.
    static char letterOf(KeyCode code);

private:
    KeyCode code_;
    bool pressed_;
};

}  // namespace eng

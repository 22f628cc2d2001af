// EventKeyboard.cpp: key names for the automation driver.
#include "engine/core/EventKeyboard.h"

#include <cctype>

namespace eng {

using K = EventKeyboard::KeyCode;

// Turns key names into key codes and letter codes back into characters. A name is lowered, then
// tried as a single character, a function key and a whole word, so f alone is the letter while f5
// is a function key. The arithmetic relies on letters, digits and function keys each being
// numbered without gaps.
K EventKeyboard::keyCodeFromName(const std::string& raw) {
    std::string n;
    // tolower needs a value in the unsigned char range; passing a negative char directly would be
    // undefined behaviour.
    for (char c : raw) n += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (n.size() == 1) {
        char c = n[0];
        if (c >= 'a' && c <= 'z') return static_cast<K>(static_cast<int>(K::KEY_A) + (c - 'a'));
        if (c >= '0' && c <= '9') return static_cast<K>(static_cast<int>(K::KEY_0) + (c - '0'));
        if (c == ' ') return K::KEY_SPACE;
    }
    if (n.size() >= 2 && n.size() <= 3 && n[0] == 'f') {
        int v = 0;
        for (size_t i = 1; i < n.size(); ++i) {
            if (!std::isdigit(static_cast<unsigned char>(n[i]))) return K::KEY_NONE;
            v = v * 10 + (n[i] - '0');
        }
        // f10 gives v = 10 and so KEY_F1 + 9, which is KEY_F10; f0 and f13 end as KEY_NONE.
        if (v >= 1 && v <= 12) return static_cast<K>(static_cast<int>(K::KEY_F1) + v - 1);
        return K::KEY_NONE;
    }
    if (n == "back") return K::KEY_BACK;
    if (n == "escape" || n == "esc") return K::KEY_ESCAPE;
    if (n == "enter" || n == "return") return K::KEY_ENTER;
    if (n == "backspace") return K::KEY_BACKSPACE;
    if (n == "space") return K::KEY_SPACE;
    if (n == "tab") return K::KEY_TAB;
    if (n == "delete") return K::KEY_DELETE;
    if (n == "left") return K::KEY_LEFT_ARROW;
    if (n == "right") return K::KEY_RIGHT_ARROW;
    if (n == "up") return K::KEY_UP_ARROW;
    if (n == "down") return K::KEY_DOWN_ARROW;
    if (n == "menu") return K::KEY_MENU;
    return K::KEY_NONE;
}

char EventKeyboard::letterOf(K code) {
    int v = static_cast<int>(code);
    int a = static_cast<int>(K::KEY_A);
    // KEY_C lies 2 above KEY_A, so the result is 'A' + 2, which is C.
    if (v >= a && v <= static_cast<int>(K::KEY_Z)) return static_cast<char>('A' + (v - a));
    return 0;
}

}  // namespace eng

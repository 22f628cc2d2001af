// MenuCalls.h: the hook table through which the menus reach scene factories and dialogs that
// live outside menus/.
#pragma once
#include <functional>

// Scene factories and dialogs the menus open but do not own.
struct MenuHooks {
    static MenuHooks& get() {
        static MenuHooks h;
        return h;
    }
    // The first-run tutorial scene (help button).
    std::function<void()> showTutorialScene;
    // The cloud-save conflict dialog, added to the lobby at the given z-order.
    std::function<void(class TvrLayer* owner, int z)> showSyncOption;
    // The credits page (fonts and picture artwork and their licences).
    std::function<void()> showCredits;
};

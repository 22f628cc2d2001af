// GameEvents.h: the names of the game's custom events and the one place that posts them.
#pragma once
#include <functional>
#include <string>

#define APP_RESUMED_NOTIFICATION "APP_RESUMED_NOTIFICATION"
#define COINS_CHANGED_NOTIFICATION "COINS_CHANGED_NOTIFICATION"
#define DIALOG_TRIGGER_NOTIFICATION "DIALOG_TRIGGER_NOTIFICATION"
#define SHOW_UNLOCKED_ACHIEVEMENT "SHOW_UNLOCKED_ACHIEVEMENT"
#define REMOVE_ADS_NOTIFICATION "REMOVE_ADS_NOTIFICATION"
#define TODAY_REWARD_NOTIFICATION "TODAY_REWARD_NOTIFICATION"
#define WATCH_VIDEO_REWARD_NOTIFICATION "WATCH_VIDEO_REWARD_NOTIFICATION"
#define FREE_HINT_BY_AD_NOTIFICATION "FREE_HINT_BY_AD_NOTIFICATION"
#define LOBBY_RELOAD_NOTIFICATION "LOBBY_RELOAD_NOTIFICATION"
#define FB_CONNECT_NOTIFICATION "FB_CONNECT_NOTIFICATION"
#define CONFIRM_DIALOG_NOTIFICATION "CONFIRM_DIALOG_NOTIFICATION"

class GameEvents {
public:
    // Dispatches a custom event on the engine's event dispatcher, synchronously: user data
    // need only live for the duration of the call. Main thread only.
    static void post(const std::string& name, void* userData = nullptr);
    // Asks the running scene to open a dialog by name ("dialog-rate", ...).
    static void triggerDialog(const std::string& name);

    // Observers see every post before the dispatcher does (tests and the automation log).
    using Observer = std::function<void(const std::string& name, const void* userData)>;
    static int addObserver(Observer observer);
    static void removeObserver(int id);
};

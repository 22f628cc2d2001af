// Notifications.h: the catalogue of the game's custom events (names, senders, user data).
#pragma once
#include "app/GameEvents.h"

// The names themselves are defined once, beside the poster (GameEvents.h). This list is the
// catalogue: who posts each event, what it carries and who listens.
struct NotificationInfo {
    const char* name;
    const char* postedBy;
    const char* userData;
    const char* listenedBy;
};

inline constexpr NotificationInfo kNotifications[] = {
    {APP_RESUMED_NOTIFICATION, "AppDelegate, on entering the background", "none", "grid scene"},
    {COINS_CHANGED_NOTIFICATION, "MpbGame::addCoins (notify), MpbGame::setCoins, enjoy-coins dialog", "none",
     "TvrLayer (coin label)"},
    {DIALOG_TRIGGER_NOTIFICATION, "MpbGame::triggerDialogByNotif", "dialog name, NUL-terminated, <= 29 chars",
     "TvrLayer"},
    {SHOW_UNLOCKED_ACHIEVEMENT, "Achievements::showPendingUnlock", "none", "TvrLayer"},
    {REMOVE_ADS_NOTIFICATION, "MpbGame::setBannerAdSize", "\"show-button\" or \"hide-button\"",
     "TvrLayer (banner strip)"},
    {TODAY_REWARD_NOTIFICATION, "RetentionHelper::setRewardGot", "none", "TvrLayer (today's reward icon)"},
    {WATCH_VIDEO_REWARD_NOTIFICATION, "MpbGame::giveRewardsHandler", "none", "grid scene, chest room, slot machine"},
    {FREE_HINT_BY_AD_NOTIFICATION, "MpbGame::giveRewardsHandler (hint videos)", "none", "question screen"},
    {LOBBY_RELOAD_NOTIFICATION, "cloud save, after applying server progress", "none", "lobby"},
    {FB_CONNECT_NOTIFICATION, "MpbGame::setFBLoginSuccess", "none", "lobby"},
    {CONFIRM_DIALOG_NOTIFICATION, "platform confirm-dialog callback", "\"yes\" or \"no\", NUL-terminated",
     "save conflict dialog"},
};

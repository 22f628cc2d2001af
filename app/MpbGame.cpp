// MpbGame.cpp: coins, flags, sound, session and the reward-message handler.
#include "app/MpbGame.h"

#include <climits>
#include <cstdio>
#include <cstring>
#include <memory>

#include "app/FirebaseManager.h"
#include "app/GameEvents.h"
#include "content/CategoryLists.h"
#include "content/JsonRead.h"
#include "engine/core/Random.h"
#include "engine/services/AudioEngine.h"
#include "engine/services/SettingsStore.h"
#include "platform/PlatformCalls.h"
#include "rewards/Achievements.h"
#include "rewards/RetentionHelper.h"
#include "sync/SyncHelper.h"

namespace {

// Keeps the player's persistent state in the settings store and tells the rest of the game about
// changes through GameEvents. Coins, counters and the session number are read from the store on
// each call, while sound, social and ad flags are cached by the constructor, so their setters
// update both copies. Setters that post do so after storing, so that listeners read the new value.
// giveRewardsHandler ties the parts together: it parses a reward message, then either announces a
// watched video by its purpose or pays coins and reports them.
std::unique_ptr<MpbGame>& slot() {
    static std::unique_ptr<MpbGame> instance;
    return instance;
}

constexpr const char* kCheerSound = "sounds/CrossWord_Cheers.mp3";

}  // namespace

MpbGame* MpbGame::getInstance() {
    if (!slot()) slot().reset(new MpbGame());
    return slot().get();
}

// Pointers taken from getInstance() earlier, such as the one a ModalDialog keeps, dangle after
// this.
void MpbGame::destroyInstance() { slot().reset(); }

MpbGame::MpbGame() {
    store_ = eng::SettingsStore::getInstance();
    soundEnabled_ = store_->getBoolForKey("sound", true);
    fbLogined_ = store_->getBoolForKey(category_lists::kSocialSignInKey, false);
    fbShared_ = store_->getBoolForKey("fb-video-shared", false);
    tweeted_ = store_->getBoolForKey("tweeted", false);
    ad_ = store_->getBoolForKey("ad", true);
}

// ---- coins ---------------------------------------------------------------------------------

namespace {
// The sum is made in 64 bits and clamped: INT_MAX plus 1 stays INT_MAX, and INT_MIN minus 1 stays
// INT_MIN.
int saturatingAdd(int a, int b) {
    const long long r = static_cast<long long>(a) + b;
    return r > INT_MAX ? INT_MAX : r < INT_MIN ? INT_MIN : static_cast<int>(r);
}
}  // namespace

int MpbGame::getCoins() {
    // Until a balance has been stored, the configured starting amount stands in for it. The first
    // addCoins or setCoins writes a real balance, and later changes of that setting no longer
    // matter.
    return store_->getIntegerForKey("coins", FirebaseManager::getInstance()->getGameParamInt("starting_coin_amount"));
}

void MpbGame::addCoins(int delta, bool notify, bool flush) {
    // Gifts come from outside: the balance saturates instead of wrapping around.
    store_->setIntegerForKey("coins", saturatingAdd(getCoins(), delta));
    // Only negative deltas count as spending, and a later gift does not lower the total. The total
    // is written before the achievements check so that the check can see it.
    if (delta < 0) {
        // INT_MIN has no positive counterpart in an int, so it is counted as INT_MAX.
        store_->setIntegerForKey("spent-coins", saturatingAdd(getSpentCoins(), delta == INT_MIN ? INT_MAX : -delta));
        Achievements::getInstance()->checkAchievementsAboutSpentCoins();
    }
    if (flush) store_->flush();
    if (notify) GameEvents::post(COINS_CHANGED_NOTIFICATION);
}

void MpbGame::setCoins(int coins) {
    // Overwrites the balance without touching the spent total, so it does not count as spending or
    // earning.
    store_->setIntegerForKey("coins", coins);
    store_->flush();
    GameEvents::post(COINS_CHANGED_NOTIFICATION);
}

int MpbGame::getSpentCoins() { return store_->getIntegerForKey("spent-coins", 0); }

// -1 means no separate figure is held for display, and the real balance is shown.
int MpbGame::getDisplayCoins() { return displayCoins_ == -1 ? getCoins() : displayCoins_; }

std::string MpbGame::getPriceGrouped(int amount) {
    // Widened first so the most negative int has a magnitude.
    long long v = amount;
    bool negative = v < 0;
    std::string digits = std::to_string(negative ? -v : v);
    std::string out;
    int n = static_cast<int>(digits.size());
    for (int i = 0; i < n; ++i) {
        // A comma goes in where the number of digits left is a multiple of three: for 1234567 that
        // is before i = 1 and i = 4, giving 1,234,567. The i > 0 test keeps 123456 from starting
        // with a comma.
        if (i > 0 && (n - i) % 3 == 0) out.push_back(',');
        out.push_back(digits[i]);
    }
    return negative ? "-" + out : out;
}

std::string MpbGame::getCoinsGrouped() { return getPriceGrouped(getCoins()); }

// ---- sound ---------------------------------------------------------------------------------

void MpbGame::setSoundEnabled(bool on) {
    // This only gates later playSound calls; nothing here stops a sound that is already playing.
    soundEnabled_ = on;
    store_->setBoolForKey("sound", on);
    store_->flush();
}

int MpbGame::playSound(const std::string& path, float volume, bool loop) {
    if (!soundEnabled_) return 0;
    return eng::AudioEngine::play(path, loop, volume);
}

void MpbGame::stopSound(int id) {
    if (id != -1) eng::AudioEngine::stop(id);
}

bool MpbGame::isSoundPlaying(int id) { return id != -1 && eng::AudioEngine::isPlaying(id); }

std::vector<std::string> MpbGame::soundFiles() {
    std::vector<std::string> files = {
        "sounds/Guess_ButtonClick.mp3",
        "sounds/Guess_Correct.mp3",
        "sounds/Guess_Incorrect.mp3",
        "sounds/Guess_Letter_Add.mp3",
        "sounds/Guess_Letter_Remove.mp3",
        "sounds/Guess_LettersAppear.mp3",
        "sounds/Guess_Power_ExposeLetter.mp3",
        "sounds/Guess_Power_RemoveLetters.mp3",
        "sounds/Guess_Power_SolveQuestion.mp3",
        "sounds/Guess_BuyItem.mp3",
        "sounds/CrossWord_MenuTransition_Out.mp3",
        "sounds/CrossWord_MenuTransition_In.mp3",
        "sounds/CrossWord_GuessTransition_In.mp3",
        "sounds/CrossWord_MenuTransition_Win.mp3",
        "sounds/CrossWord_TileTransition_In.mp3",
        "sounds/CrossWord_TileTransition_Out.mp3",
        "sounds/CrossWord_Popup_Open.mp3",
        "sounds/CrossWord_Popup_Close.mp3",
        "sounds/CrossWord_SideBar_Open.mp3",
        "sounds/CrossWord_SideBar_Close.mp3",
        "sounds/CrossWord_Unlock.mp3",
        "sounds/CrossWord_WordSelect_Loop.mp3",
        "sounds/CrossWord_CorrectShine.mp3",
        "sounds/CrossWord_GetCoin.mp3",
        kCheerSound,
        "sounds/spinning-wheel-coincount.mp3",
        "sounds/spinning-wheel.mp3",
        "sounds/spinning-wheel-award.mp3",
    };
    // Adds the numbered files, from CrossWord_CorrectLetter_1.mp3 to
    // CrossWord_CorrectLetter_8.mp3.
    for (int i = 1; i <= 8; ++i) files.push_back("sounds/CrossWord_CorrectLetter_" + std::to_string(i) + ".mp3");
    return files;
}

void MpbGame::preloadSounds() {
    // Runs whether or not sound is enabled, so the files are also requested for a player who turns
    // sound on later.
    for (const std::string& f : soundFiles()) eng::AudioEngine::preload(f);
}

// ---- social and ads ------------------------------------------------------------------------

void MpbGame::setFBLoginSuccess() {
    fbLogined_ = true;
    store_->setBoolForKey(category_lists::kSocialSignInKey, true);
    store_->flush();
    GameEvents::post(FB_CONNECT_NOTIFICATION);
}

void MpbGame::setFBShareSuccess() {
    fbShared_ = true;
    store_->setBoolForKey("fb-video-shared", true);
    store_->flush();
}

void MpbGame::setTweetSuccess() {
    tweeted_ = true;
    store_->setBoolForKey("tweeted", true);
    store_->flush();
}

void MpbGame::setBannerAdSize(const eng::Size& size) {
    // Stored before the event goes out, so a listener that asks for the size gets the new one. A
    // size of 0 by 0 means no banner and sends "hide-button".
    bannerAdSize_ = size;
    char text[16];
    std::snprintf(text, sizeof text, "%s", size == eng::Size(0, 0) ? "hide-button" : "show-button");
    GameEvents::post(REMOVE_ADS_NOTIFICATION, text);
}

int MpbGame::getVideoAdsWatchedToday() { return store_->getIntegerForKey("video_ads_watched_today", 0); }

void MpbGame::resetVideoAdsWatchedToday() {
    store_->setIntegerForKey("video_ads_watched_today", 0);
    store_->flush();
}

void MpbGame::incrVideoAdsWatchedToday() {
    store_->setIntegerForKey("video_ads_watched_today", getVideoAdsWatchedToday() + 1);
    store_->flush();
}

// ---- counters and session ------------------------------------------------------------------

void MpbGame::incrSolvedPuzzlesCountForFreeSolveHint() {
    const char* key = "solved_puzzles_without_hints_for_free_solve_hint";
    // The default of 15 must match the one in isFreeSolveHintEnabled, as both read the same key.
    store_->setIntegerForKey(key, store_->getIntegerForKey(key, 15) + 1);
    store_->flush();
}

void MpbGame::resetSolvedPuzzlesCountForFreeSolveHint() {
    store_->setIntegerForKey("solved_puzzles_without_hints_for_free_solve_hint", 0);
    store_->flush();
}

bool MpbGame::isFreeSolveHintEnabled() {
    // A new player has no stored count, so 15 > 14 grants the hint straight away. After a reset to
    // 0, it takes 15 increments to earn it again: 14 is not enough.
    return store_->getIntegerForKey("solved_puzzles_without_hints_for_free_solve_hint", 15) > 14;
}

int MpbGame::getUserSession() { return store_->getIntegerForKey("user-session", 0); }

void MpbGame::incrUserSession() {
    const int n = getUserSession();
    // The stored number is still the old one here, so 0 marks the first session, and the
    // new-player events go out before it is raised.
    if (n == 0) {
        const int cohort = getCohortNumber();
        rapidjson::Document d;
        d.SetObject();
        const std::string country = PCGetCountryCode();
        d.AddMember("user_country", rapidjson::Value(country.c_str(), d.GetAllocator()), d.GetAllocator());
        d.AddMember("cohort_number", cohort, d.GetAllocator());
        PCTrackFirebaseEvent("new_player", jsonread::write(d));
        PCTrackEvent("New Player", "");
    }
    store_->setIntegerForKey("user-session", n + 1);
    store_->flush();
    // One flag for each TUTORIAL_TIME value, in enum order, both true only in the first session. A
    // further call appends more entries and leaves the first two as they are.
    tutorialNeeded_.push_back(n == 0);
    tutorialNeeded_.push_back(n == 0);
}

int MpbGame::getCohortNumber() {
    // -1 means not drawn yet. The number is drawn once and flushed at once, so the player keeps
    // the same cohort in later sessions.
    int c = store_->getIntegerForKey("user-cohort-number", -1);
    if (c == -1) {
        c = eng::Random::intRange(1, 10);
        store_->setIntegerForKey("user-cohort-number", c);
        store_->flush();
    }
    return c;
}

bool MpbGame::isTutorialNeeded(TUTORIAL_TIME t) const {
    // Before incrUserSession has filled the flags, every tutorial counts as needed.
    if (static_cast<size_t>(t) >= tutorialNeeded_.size()) return true;
    return tutorialNeeded_[t];
}

void MpbGame::setTutorialNeeded(TUTORIAL_TIME t, bool needed) {
    // A flag that does not exist yet is a caller's mistake; ignoring it keeps the game running.
    if (static_cast<size_t>(t) < tutorialNeeded_.size()) tutorialNeeded_[t] = needed;
}

std::vector<std::string> MpbGame::getStartingCategories() { return category_lists::starting(); }

std::vector<std::string> MpbGame::getVideoUnlockCategories() { return category_lists::videoUnlock(); }

void MpbGame::setLastDayShownUpdateDialog(int day) {
    store_->setIntegerForKey("last_day_shown_update_dialog", day);
    store_->flush();
}

bool MpbGame::canShowUpdateDialog() {
    if (FirebaseManager::getInstance()->getGameParamInt("critical_update") == 0) return false;
    // Compares with the day last recorded by setLastDayShownUpdateDialog. This method records
    // nothing itself, so the caller has to do that after showing the dialog.
    if (RetentionHelper::getInstance()->getDay() == store_->getIntegerForKey("last_day_shown_update_dialog", -1))
        return false;
    return PCIsUpdateAvailable();
}

void MpbGame::triggerDialogByNotif(const std::string& name) { GameEvents::triggerDialog(name); }

void MpbGame::giveRewardsHandler(const char* json) {
    if (!json) return;
    rapidjson::Document d;
    if (!jsonread::parse(d, json) || !d.IsObject()) return;
    const bool video = jsonread::str(d, "type") == "watch-video";
    if (video) {
        PCTrackEvent("Video Ad View", "");
        // The key defaults to true, meaning not yet reported, and is cleared after the first video
        // so that this event is sent once per store.
        if (store_->getBoolForKey("Video Watcher", true)) {
            PCTrackEvent("Video Watcher", "");
            store_->setBoolForKey("Video Watcher", false);
            store_->flush();
        }
        // The purpose must have been set before the video started. Hint and reward purposes only
        // count the view and post an event, and any coins in the message are ignored; the plain
        // coin purposes fall through to the payment below.
        switch (watchVideoFor_) {
            case WATCH_VIDEO_FOR_EXPOSE_HINT:
            case WATCH_VIDEO_FOR_REMOVE_HINT:
            case WATCH_VIDEO_FOR_SOLVE_HINT:
                incrVideoAdsWatchedToday();
                GameEvents::post(FREE_HINT_BY_AD_NOTIFICATION);
                return;
            case WATCH_VIDEO_FOR_REWARD:
            case WATCH_VIDEO_FOR_DOUBLE_REWARD:
            case WATCH_VIDEO_FOR_SLOT_MACHINE:
            case WATCH_VIDEO_FOR_CHEST_ROOM:
                incrVideoAdsWatchedToday();
                GameEvents::post(WATCH_VIDEO_REWARD_NOTIFICATION);
                return;
            default:
                break;
        }
    }
    const rapidjson::Value* coins = jsonread::member(d, "coins");
    // A missing, non-integer or non-positive amount pays nothing, though a video is still counted
    // at the end.
    if (coins && coins->IsInt() && coins->GetInt() > 0) {
        int amount = coins->GetInt();
        if (!video) {
            addCoins(amount, true);
            playSound("sounds/Guess_BuyItem.mp3", 1.0f, false);
            FirebaseManager::getInstance()->earnCoins(amount, true);
        } else {
            // A deep link may set the video's reward to 0 or below ("/videoad0"): nothing to pay.
            amount = getVideoRewardAmount();
            // This early return counts the view itself because it skips the count on the last
            // line.
            if (amount <= 0) {
                incrVideoAdsWatchedToday();
                return;
            }
            // For a video, the message's own figure only has to be positive; the amount paid is
            // the configured one. No coin event is posted here, and the enjoy-coins dialog is
            // triggered instead.
            addCoins(amount, false);
            triggerDialogByNotif("dialog-enjoy-coins");
            FirebaseManager::getInstance()->earnCoins(amount, true);
        }
        // By now amount is what was really added, which for a video can differ from the message.
        SyncHelper::getInstance()->updateCoins(amount);
    }
    if (video) incrVideoAdsWatchedToday();
}

// MpbGame.h: game-wide state: screen class, play flags, sound, coins, ads and reward messages.
#pragma once
#include <string>
#include <vector>

#include "engine/core/Types.h"

namespace eng {
// Holds the game-wide state that scenes and dialogs share through one instance. Part of it lives
// only in memory, such as the screen type, play flags, video purpose and display coins, and starts
// from the defaults below on each launch. The rest is backed by the settings store, where coins
// and counters are read on demand and a few flags are cached. Callers set the video purpose before
// a video starts, and giveRewardsHandler reads it when the reward message arrives.
class SettingsStore;
}

enum SCREENTYPE { SCREEN_TYPE_0 = 0, SCREEN_TYPE_1 = 1, SCREEN_TYPE_2 = 2, SCREEN_TYPE_3 = 3 };

// The value decides how giveRewardsHandler treats a finished video. The two COINS values pay coins
// directly, the three HINT values post the free-hint event, and the other four post the
// video-reward event. A new value without a case there is paid as coins.
enum WATCH_VIDEO_FOR {
    WATCH_VIDEO_FOR_COINS = 0,
    WATCH_VIDEO_FOR_EXPOSE_HINT = 1,
    WATCH_VIDEO_FOR_REWARD = 2,
    WATCH_VIDEO_FOR_REMOVE_HINT = 3,
    WATCH_VIDEO_FOR_SOLVE_HINT = 4,
    WATCH_VIDEO_FOR_COINS_2 = 5,
    WATCH_VIDEO_FOR_DOUBLE_REWARD = 6,
    WATCH_VIDEO_FOR_SLOT_MACHINE = 7,
    WATCH_VIDEO_FOR_CHEST_ROOM = 8,
};

// The values are indexes into tutorialNeeded_, and incrUserSession pushes one flag for each. A new
// value needs another push there, otherwise it lies out of range and its tutorial always counts as
// needed.
enum TUTORIAL_TIME { TUTORIAL_TIME_FIRST = 0, TUTORIAL_TIME_UNLOCK_CATEGORY = 1 };

class MpbGame {
public:
    // Created on the first call, which already reads the settings store. The creation is not
    // locked in any way beyond the static slot itself.
    static MpbGame* getInstance();
    // Tests only: forgets the singleton so the next getInstance reads the store afresh.
    static void destroyInstance();

    virtual ~MpbGame() = default;

    virtual SCREENTYPE getScreenType() const { return screenType_; }
    virtual void setScreenType(SCREENTYPE t) { screenType_ = t; }
    virtual bool getGamePlay() const { return gamePlay_; }
    virtual void setGamePlay(bool b) { gamePlay_ = b; }
    virtual bool getGridPlay() const { return gridPlay_; }
    virtual void setGridPlay(bool b) { gridPlay_ = b; }
    virtual bool getHD() const { return hd_; }
    virtual void setHD(bool b) { hd_ = b; }
    virtual WATCH_VIDEO_FOR getWatchVideoFor() const { return watchVideoFor_; }
    virtual void setWatchVideoFor(WATCH_VIDEO_FOR w) { watchVideoFor_ = w; }
    virtual eng::Size getBannerAdSize() const { return bannerAdSize_; }
    virtual bool getIsBannerShowing() const { return bannerShowing_; }
    virtual void setIsBannerShowing(bool b) { bannerShowing_ = b; }
    virtual int getRewardCoinForVideoAd() const { return rewardCoinForVideoAd_; }
    virtual void setRewardCoinForVideoAd(int c) { rewardCoinForVideoAd_ = c; }
    virtual bool getVideoAvailability() const { return videoAvailability_; }
    virtual void setVideoAvailability(bool b) { videoAvailability_ = b; }

    // The reward of a video for coins: the configured amount, 15 while it is -1.
    int getVideoRewardAmount() const { return rewardCoinForVideoAd_ == -1 ? 15 : rewardCoinForVideoAd_; }

    bool isTallScreen = false;
    bool isConsentPromptPending = false;
    bool isSplashFinished = false;

    // Coins.
    int getCoins();
    // flush false leaves the change in the store's open transaction, for a caller that
    // commits it together with what the coins were paid for.
    void addCoins(int delta, bool notify, bool flush = true);
    // Replaces the balance, flushes and notifies every time, unlike addCoins, where the last two
    // are optional.
    void setCoins(int coins);
    int getSpentCoins();
    int getDisplayCoins();
    // Holds the figure shown to the player apart from the real balance; passing -1 makes the
    // display follow the balance again.
    void setDisplayCoins(int c) { displayCoins_ = c; }
    void addDisplayCoins(int c) { displayCoins_ += c; }
    static std::string getPriceGrouped(int amount);
    std::string getCoinsGrouped();

    // Sound.
    bool isSoundEnabled() const { return soundEnabled_; }
    void setSoundEnabled(bool on);
    // Returns 0 without playing when sound is off, otherwise the id given by the audio engine.
    int playSound(const std::string& path, float volume = 1.0f, bool loop = false);
    void stopSound(int id);
    bool isSoundPlaying(int id);
    void preloadSounds();
    static std::vector<std::string> soundFiles();

    // Social and ads.
    void setFBLoginSuccess();
    bool isFBLogined() const { return fbLogined_; }
    void setFBShareSuccess();
    bool isFBShared() const { return fbShared_; }
    void setTweetSuccess();
    bool isTweeted() const { return tweeted_; }
    bool isAd() const { return ad_; }
    void setBannerAdSize(const eng::Size& size);
    int getVideoAdsWatchedToday();
    void resetVideoAdsWatchedToday();
    void incrVideoAdsWatchedToday();

    // Counters and session.
    void incrSolvedPuzzlesCountForFreeSolveHint();
    void resetSolvedPuzzlesCountForFreeSolveHint();
    bool isFreeSolveHintEnabled();
    int getUserSession();
    void incrUserSession();
    // Not a plain getter: the first call draws the number and writes it to the store.
    int getCohortNumber();
    bool isTutorialNeeded(TUTORIAL_TIME t) const;
    void setTutorialNeeded(TUTORIAL_TIME t, bool needed);
    static std::vector<std::string> getStartingCategories();
    static std::vector<std::string> getVideoUnlockCategories();
    void setLastDayShownUpdateDialog(int day);
    bool canShowUpdateDialog();

    // Tag of the scene the player left last (-1 before any).
    void setPrevScene(int tag) { prevScene_ = tag; }
    int getPrevScene() const { return prevScene_; }

    void triggerDialogByNotif(const std::string& name);
    // Ignores null, text that does not parse and JSON that is not an object.
    void giveRewardsHandler(const char* json);

private:
    MpbGame();

    SCREENTYPE screenType_ = SCREEN_TYPE_0;
    bool gamePlay_ = false;
    bool gridPlay_ = false;
    bool hd_ = false;
    // Keeps its value after a reward has been handled, so each new video needs its own purpose set
    // first.
    WATCH_VIDEO_FOR watchVideoFor_ = WATCH_VIDEO_FOR_COINS;
    eng::Size bannerAdSize_{0, 0};
    bool bannerShowing_ = false;
    // -1 means not configured and pays 15, while 0 is a real setting that pays nothing.
    int rewardCoinForVideoAd_ = -1;
    bool videoAvailability_ = true;
    bool soundEnabled_ = true;
    int displayCoins_ = -1;
    // Not owned; fetched once in the constructor.
    eng::SettingsStore* store_ = nullptr;
    bool fbLogined_ = false;
    bool fbShared_ = false;
    bool tweeted_ = false;
    bool ad_ = true;
    // Empty until incrUserSession runs, and kept in memory only.
    std::vector<bool> tutorialNeeded_;
    int prevScene_ = -1;
};

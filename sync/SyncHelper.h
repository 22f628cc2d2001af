// SyncHelper.h: the cloud save (first cut: the calls game state makes, with no effect).
#pragma once
#include <string>

class SyncHelper {
public:
    static SyncHelper* getInstance();
    // Starts the cloud save for a signed-in player.
    void init(const std::string& uid, const std::string& accessToken);
    // Reports a coin change by play; true when a report was sent.
    bool updateCoins(int delta);
    // Uploads the game state when it changed (force: also when not); neutral for now.
    void syncGameState(bool force);
    // Reports a daily quiz's status (2: completed); neutral for now.
    void syncDailyQuiz(const std::string& quizId, int status);
    // Applies the cloud-saved progress of a category that has just been downloaded; neutral
    // for now.
    void restoreSavedCategorydata(const std::string& categoryId);
    // Whether the lobby should offer the cloud-save choice; false for now.
    bool isSyncOptionEnabled();
    // Whether a sync action is under way (the back key waits for it); false for now.
    bool getSyncActionProcessing();
    // The signed-in player's social id ("" before a sign-in).
    const std::string& getFbId() const { return fbId_; }

private:
    SyncHelper() = default;
    std::string fbId_;
};

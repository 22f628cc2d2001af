// SyncHelper.h: the cloud save: signs in to the game server, decides by timestamps whether this
// device uploads or restores, uploads the whole state after local changes and reports coins
// and daily quizzes.
#pragma once
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include <rapidjson/document.h>

#include "sync/SyncLedger.h"
#include "sync/SyncRules.h"

namespace eng {
struct HttpResponse;
}

class SyncHelper {
public:
    static SyncHelper* getInstance();

    // Signs in to the server with the social login's user id and access token.
    void init(const std::string& userId, const std::string& accessToken);
    // Forgets the session: token, user id and this run's synced state.
    void logout();

    // Whole-state upload; true when one was sent.
    bool syncGameState(bool force);
    // Applies the server document of the last sign-in; true.
    bool restoreGameState();
    // The conflict dialog's "Existing": a sign-in reply older than a few minutes, or one that
    // came before a write whose answer was lost, is asked for again first.
    bool restoreChosen();
    // Told of every whole-state upload's outcome (the conflict dialog listens while it waits).
    std::function<void(bool ok)> uploadObserver;
    // Drops the sign-in scheduled after a failed upload (the player is asked to choose again).
    void cancelUploadRetry();
    bool updateCoins(int delta);
    // status: 1 played, 2 completed.
    bool syncDailyQuiz(const std::string& quizId, int status);
    std::map<std::string, int> getConflictMapData();
    void restoreSavedCategorydata(const std::string& category);

    // Category records.
    void restoreCategorydata(const std::string& category, const sync_rules::CategoryRecord& record);
    void saveProgress(const std::string& category, int level, int fileLevel, const std::vector<bool>& solved);
    void setLevel(const std::string& category, int level);
    void setLevelProgressSaved(const std::string& category, int level, bool saved);
    bool isLevelProgressSaved(const std::string& category, int level);
    bool loadJSONCategory(const std::string& category);
    std::vector<bool> getWordSolveStatus(const std::string& category, int level, int fileLevel);
    std::vector<bool> getWordHintStatus(const std::string& category, int level, int fileLevel);
    int getTotalWords(int fileLevel) const;
    int getWordTag(int fileLevel, int word) const;
    bool getOrientation(int fileLevel, int word) const;  // true: across
    void attchDailyQuizzesInfo(rapidjson::Value& out, rapidjson::Document::AllocatorType& al);
    void setDailyQuizStatus(int day, int month, int year, int status);
    int getDailyQuizStatus(int day, int month, int year);

    bool isSyncOptionEnabled() const { return syncOptionEnabled_ && !gameSynced_; }
    bool isFBSyncEnabled();
    void setFBSyncEnabled(bool enabled);
    const std::string& getFbId() const { return userId_; }
    bool getSyncActionProcessing() const { return inFlight_ > 0 || !queued_.empty(); }
    bool isGameSynced() const { return gameSynced_; }
    bool isRestoring() const { return restoring_; }
    static int64_t getCurrentTimeStamp();
    void updateLastChangedTimeStamp(int64_t stamp);
    int64_t getLastChangedTimeStamp() const { return lastChangedTimestamp_; }
    static std::string to_string(int64_t v) { return std::to_string(v); }

    // This device's state as it would be uploaded.
    sync_rules::SaveState localState(bool withQuizzes);

    // Reply entry; wid names the write it answers (empty for other requests).
    void onHttpRequestCompleted(const eng::HttpResponse& response, const std::string& wid = "");
    // The base and the writes whose answers are not known (tests).
    const SyncLedger& ledger() const { return ledger_; }
    // Back to a fresh process (tests).
    void reset();

private:
    SyncHelper();
    void send(const std::string& action, std::vector<std::pair<std::string, std::string>> fields,
              const std::string& wid = "");
    void sendInit();
    void onResponseInit(const std::string& body);
    void decide();
    void onSyncReply(sync_rules::Answer answer);
    void answerLost();
    void scheduleRetry(const char* key, int& attempt, void (SyncHelper::*what)());
    void retryInit();
    int64_t markLocalChange();
    void applyState(const sync_rules::SaveState& s, bool hasCoins, bool hasDqz);
    void applyRestore();
    void resetCategory(const std::string& category);
    void storeBase(int64_t lts, int coins);
    void loadLedger();
    void saveLedger();

    std::string serverToken_;
    std::string userId_;
    std::string accessToken_;
    bool gameSynced_ = false;
    bool syncOptionEnabled_ = false;
    bool restoring_ = false;
    int64_t lastChangedTimestamp_ = 0;
    int inFlight_ = 0;
    int initAttempt_ = 0;
    bool restoreAfterInit_ = false;
    bool mergeThenUpload_ = false;
    SyncLedger ledger_;
    // A sign-in waits for the writes on their way; these are the ones it asked about.
    bool initWhenSettled_ = false;
    std::vector<std::string> asked_;
    bool quizUnsent_ = false;
    int serverCoins_ = 0;  // the server's balance in the last sign-in reply
    void sendCoinReport(int delta, int64_t tstmp);
    // Uploads and coin reports go out one at a time, each after the answer to the one before:
    // the server carries out parallel requests in any order, and an upload's coin total then
    // counts a report twice or drops one, and an older upload overwrites a newer one.
    struct QueuedWrite {
        std::string action;
        std::vector<std::pair<std::string, std::string>> fields;
        SyncLedger::Write::Kind kind = SyncLedger::Write::Kind::Upload;
        int64_t tstmp = 0;
        int value = 0;
        bool forced = false;       // goes out also before this sign-in has decided
        bool withQuizzes = false;  // its props carry the daily quizzes
    };
    std::deque<QueuedWrite> queued_;
    void queueWrite(QueuedWrite w);
    void sendQueued();
    double replyTime_ = 0;
    int waitedForCatalogue_ = 0;
    // The last checked sign-in reply.
    bool haveReply_ = false;
    sync_rules::InitReply reply_;
    std::string categoryDocName_;
    rapidjson::Document categoryDoc_;
};

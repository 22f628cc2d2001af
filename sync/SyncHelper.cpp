// SyncHelper.cpp: the cloud save's requests, replies, uploads and restores.
#include "sync/SyncHelper.h"

#include <algorithm>
#include <cstdio>

#include "app/GameConfig.h"
#include "app/GameEvents.h"
#include "app/MpbGame.h"
#include "app/SceneHooks.h"
#include "content/JsonRead.h"
#include "content/PuzzleHelper.h"
#include "content/RemoteCategoryHelper.h"
#include "content/format/Scramble.h"
#include "daily/DailyQuizHelper.h"
#include "daily/DailyQuizRules.h"
#include "engine/core/Clock.h"
#include "engine/core/Director.h"
#include "engine/core/Scene.h"
#include "engine/core/Scheduler.h"
#include "engine/services/FileUtils.h"
#include "engine/services/HttpClient.h"
#include "engine/services/SettingsStore.h"
#include "sync/RestoreHandOver.h"

namespace {

// Keeps the player's progress in step with the server. A sign-in reply is weighed against the
// local change time and the base of the last exchange, and leads to an upload, a restore, a merge
// or a question to the player. Local changes are stamped first; uploads and coin reports then pass
// through a queue that sends one at a time, and the ledger holds them until their fate is known. A
// lost answer or a refused upload clears gameSynced_, which holds ordinary writes back until
// another sign-in. Stamp, base, owner and unanswered writes are kept in the settings, so they
// survive a restart.
eng::SettingsStore* store() { return eng::SettingsStore::getInstance(); }
PuzzleHelper* puzzles() { return PuzzleHelper::getInstance(); }

constexpr const char* kLastChanged = "last_changed_timestamp";
constexpr const char* kSyncEnabled = "fb_sync_enabled";
// The account the history above belongs to, and the server time and coins of the last
// exchange this device completed with it.
constexpr const char* kHistoryOwner = "last_changed_timestamp_uid";
constexpr const char* kBaseLts = "sync_base_lts";
constexpr const char* kBaseCoins = "sync_base_coins";
// Uploads and coin reports of that account whose answers were not heard (JSON, SyncLedger).
constexpr const char* kUnanswered = "sync_unanswered_writes";
// Bound for the word indices, 0 to 19, whose key records setLevelProgressSaved deletes with a
// level.
constexpr int kQuestionRecordsPerLevel = 20;
// How long the sign-in decision waits for the downloadable catalogue (0.5 s steps).
constexpr int kCatalogueWaitSteps = 120;
// A sign-in reply older than this is asked again before "Existing" applies it.
constexpr double kReplyFreshSeconds = 180;

std::string fmt(const char* f, const std::string& s, int a) { return PuzzleHelper::progressKey(f, s, a); }

std::string fmt3(const char* f, const std::string& s, int a, int b) { return PuzzleHelper::progressKey(f, s, a, b); }

// Stamps are milliseconds, too large for 32 bits, so they are stored as decimal text. A missing,
// non-numeric or out-of-range value reads as 0.
int64_t readStamp(const char* key) {
    const std::string s = store()->getStringForKey(key, "0");
    try {
        return std::stoll(s);
    } catch (...) {
        return 0;
    }
}

void writeStamp(const char* key, int64_t v) { store()->setStringForKey(key, std::to_string(v)); }

eng::Scheduler* scheduler() { return eng::Director::getInstance()->getScheduler(); }

}  // namespace

SyncHelper* SyncHelper::getInstance() {
    // Allocated once and not deleted, because scheduled callbacks and HTTP completions hold its
    // raw pointer.
    static SyncHelper* instance = new SyncHelper();
    return instance;
}

SyncHelper::SyncHelper() {
    lastChangedTimestamp_ = readStamp(kLastChanged);
    loadLedger();
}

// Reads the base and the unanswered writes back as saveLedger stored them; a device without either
// starts from base 0, 0 coins and an empty list.
void SyncHelper::loadLedger() {
    ledger_.setBase(readStamp(kBaseLts), store()->getIntegerForKey(kBaseCoins, 0));
    ledger_.loadWrites(store()->getStringForKey(kUnanswered, "[]"));
}

// Flushed at once: a write that went out just before the program ended must still be in the
// settings at the next start, or the sign-in could not ask about it.
void SyncHelper::saveLedger() {
    writeStamp(kBaseLts, ledger_.baseLts());
    store()->setIntegerForKey(kBaseCoins, ledger_.baseCoins());
    store()->setStringForKey(kUnanswered, ledger_.saveWrites());
    store()->flush();
}

void SyncHelper::reset() {
    // First of all, so that no scheduled retry or catalogue wait runs later on the cleared
    // session.
    scheduler()->unscheduleAllForTarget(this);
    serverToken_.clear();
    userId_.clear();
    accessToken_.clear();
    gameSynced_ = syncOptionEnabled_ = restoring_ = false;
    inFlight_ = 0;
    initAttempt_ = 0;
    restoreAfterInit_ = mergeThenUpload_ = initWhenSettled_ = false;
    asked_.clear();
    haveReply_ = false;
    reply_ = {};
    quizUnsent_ = false;
    queued_.clear();
    waitedForCatalogue_ = 0;
    categoryDocName_.clear();
    // The change time and the ledger are read again from the settings, not zeroed: they describe
    // the stored progress, not this run's session.
    lastChangedTimestamp_ = readStamp(kLastChanged);
    loadLedger();
}

int64_t SyncHelper::getCurrentTimeStamp() {
    // wallTime is in seconds: 1.5 becomes 1500 ms.
    return static_cast<int64_t>(eng::Clock::getInstance().wallTime() * 1000.0);
}

void SyncHelper::updateLastChangedTimeStamp(int64_t stamp) {
    lastChangedTimestamp_ = stamp;
    writeStamp(kLastChanged, stamp);
    store()->flush();
}

bool SyncHelper::isFBSyncEnabled() { return store()->getBoolForKey(kSyncEnabled, false); }

void SyncHelper::setFBSyncEnabled(bool enabled) {
    store()->setBoolForKey(kSyncEnabled, enabled);
    store()->flush();
}

// Stamps a change of the progress and returns the stamp. It is stored only once sync has been
// enabled; before that the caller gets the time alone, and syncGameState stores it with the first
// upload.
int64_t SyncHelper::markLocalChange() {
    const int64_t now = sync_rules::nextChangeTime(getCurrentTimeStamp(), lastChangedTimestamp_);
    if (isFBSyncEnabled()) updateLastChangedTimeStamp(now);
    return now;
}

// ---- requests ------------------------------------------------------------------------------

void SyncHelper::send(const std::string& action, std::vector<std::pair<std::string, std::string>> fields,
                      const std::string& wid) {
    const std::string& base = GameConfig::getInstance().gameServerUrl;
    eng::HttpRequest r;
    r.method = eng::HttpRequest::Method::POST;
    // The slash is added only where a non-empty base lacks one.
    r.url = base + (base.empty() || base.back() == '/' ? "" : "/") + "engine/run.php";
    r.headers = {"Content-Type: application/x-www-form-urlencoded"};
    if (!wid.empty()) fields.emplace_back("wid", wid);
    r.body = sync_rules::formBody(fields);
    // onHttpRequestCompleted chooses the handler by this tag, while the wid captured below tells
    // the ledger which write was answered.
    r.tag = action;
    // No redirects, and an https address unless it is a loopback test server.
    r.strict = true;
    // Sign-ins are left out of the count, and the completion handler returns for them before it
    // counts down; the two places must agree. Counting comes before send, so a quick reply finds
    // its request counted.
    if (action != "initmobile") ++inFlight_;
    eng::HttpClient::getInstance().send(std::move(r), [this, wid](const eng::HttpResponse& resp) {
        onHttpRequestCompleted(resp, wid);
    });
}

void SyncHelper::init(const std::string& userId, const std::string& accessToken) {
    // Both parts are needed for a sign-in; with one missing, the current session is left as it
    // was.
    if (userId.empty() || accessToken.empty()) return;
    if (!userId_.empty() && userId_ != userId) {
        // Another account: this run's session and choice belong to the previous one.
        serverToken_.clear();
        gameSynced_ = syncOptionEnabled_ = false;
    }
    userId_ = userId;
    accessToken_ = accessToken;
    // A sign-in asked for from outside gets the full number of retries again.
    initAttempt_ = 0;
    sendInit();
}

// Sends the sign-in for the current account. It is shared by init, the retries, restoreChosen and
// the replies that make a further sign-in necessary, so it checks for itself that an account is
// still set.
void SyncHelper::sendInit() {
    if (userId_.empty() || accessToken_.empty()) return;
    // Until this sign-in has decided, ordinary uploads and reports wait: they would move the
    // base under the decision.
    gameSynced_ = false;
    // syncGameState stores the owner before it queues an upload, so a different owner here means
    // that the recorded writes belong to another account and their ids must not be asked about
    // under this one.
    if (store()->getStringForKey(kHistoryOwner, "") != userId_ && !ledger_.writes().empty()) {
        ledger_.clearWrites();  // another account's
        saveLedger();
    }
    // The sign-in asks which writes without answers arrived; one still on its way would be
    // answered wrongly, so it waits for them.
    if (ledger_.inFlight()) {
        // onHttpRequestCompleted picks this flag up when the ledger has nothing in flight any
        // more, and calls sendInit again.
        initWhenSettled_ = true;
        return;
    }
    // Kept until the reply comes: resolve needs the ids that were asked about next to those the
    // server says arrived.
    asked_ = ledger_.unanswered();
    std::vector<std::pair<std::string, std::string>> fields = {
        {"action", "initmobile"}, {"uid", userId_}, {"atkn", accessToken_}};
    if (!asked_.empty()) fields.emplace_back("wids", sync_rules::joinIds(asked_));
    send("initmobile", std::move(fields));
}

// Ends the session but leaves the stored stamp, base, owner and ledger alone, so the same account
// can continue from them. inFlight_ is kept too, because requests already sent still complete and
// count down.
void SyncHelper::logout() {
    scheduler()->unscheduleAllForTarget(this);
    serverToken_.clear();
    userId_.clear();
    accessToken_.clear();
    gameSynced_ = syncOptionEnabled_ = false;
    haveReply_ = initWhenSettled_ = false;
    // Their changes are marked; the next sign-in's decision carries them.
    queued_.clear();
}

// Schedules one more try and advances the caller's counter, passed by reference. At kMaxRetries it
// gives up quietly, until a valid reply, a new init, cancelUploadRetry, restoreChosen or reset
// sets the counter to 0.
void SyncHelper::scheduleRetry(const char* key, int& attempt, void (SyncHelper::*what)()) {
    if (attempt >= sync_rules::kMaxRetries) return;
    // Taken before the counter moves, so the first retry waits retryDelay(0).
    const float delay = static_cast<float>(sync_rules::retryDelay(attempt));
    ++attempt;
    scheduler()->schedule([this, what](float) { (this->*what)(); }, this, 0, 0, delay, false, key);
}

void SyncHelper::retryInit() { sendInit(); }

// What it cancels is the scheduled sign-in, which is how a lost or refused upload is followed up.
// The key must stay the same text that the scheduleRetry calls use.
void SyncHelper::cancelUploadRetry() {
    scheduler()->unschedule("sync init retry", this);
    initAttempt_ = 0;
}

// ---- replies -------------------------------------------------------------------------------

void SyncHelper::onHttpRequestCompleted(const eng::HttpResponse& response, const std::string& wid) {
    const std::string& tag = response.tag;
    if (tag.empty()) return;
    // Any status other than 200 counts as not transported, even if a body came with it.
    const bool transported = response.succeeded && response.statusCode == 200;
    if (tag == "initmobile") {
        if (!transported) {
            scheduleRetry("sync init retry", initAttempt_, &SyncHelper::retryInit);
            return;
        }
        onResponseInit(response.bodyString());
        return;
    }
    if (inFlight_ > 0) --inFlight_;
    // The body of a failed transfer is dropped, so that an error page is not read as the server's
    // answer.
    const std::string body = transported ? response.bodyString() : std::string();
    const sync_rules::Answer answer = sync_rules::readAnswer(transported, body);
    if (tag == "syncgame" || tag == "addcoins" || tag == "usecoins") {
        const int64_t last = ledger_.answered(wid, answer, sync_rules::answerLts(body), lastChangedTimestamp_);
        // The ledger may hand back a different change time once the answer is known; the member
        // and the setting are moved together, so a restart sees the same value.
        if (last != lastChangedTimestamp_) writeStamp(kLastChanged, lastChangedTimestamp_ = last);
        saveLedger();
        // Before sendQueued: this sets gameSynced_, and sendQueued uses it to decide whether
        // waiting writes may go out or are dropped.
        if (tag == "syncgame") onSyncReply(answer);
        else if (answer == sync_rules::Answer::Unknown) answerLost();
        sendQueued();
        // After sendQueued, which may have put another write on its way; the held sign-in then
        // waits for that one as well.
        if (initWhenSettled_ && !ledger_.inFlight()) {
            initWhenSettled_ = false;
            sendInit();
        }
        return;
    }
    if (tag == "setquizstatus" && answer != sync_rules::Answer::Applied) quizUnsent_ = true;  // the next upload carries the quizzes
}

void SyncHelper::answerLost() {
    // The base is in doubt until a sign-in has learnt what arrived: nothing more goes out.
    gameSynced_ = false;
    scheduleRetry("sync init retry", initAttempt_, &SyncHelper::retryInit);
}

void SyncHelper::onSyncReply(sync_rules::Answer answer) {
    if (answer == sync_rules::Answer::Applied) {
        // The server has accepted this device's state, so the stored history now belongs to this
        // account.
        store()->setStringForKey(kHistoryOwner, userId_);
        store()->flush();
        // A remote category that is unlocked and at level 10 is finished, and its downloaded data
        // is no longer needed: localState reports level 10 without opening the level file. This
        // waits for an accepted upload.
        auto* remote = RemoteCategoryHelper::getInstance();
        for (const std::string& c : puzzles()->getCategoriesRemote()) {
            if (puzzles()->isCategoryLocked(c) || puzzles()->getLevel(c) != 10 || !puzzles()->isCategoryRemote(c))
                continue;
            if (remote->isCategoryDownloaded(c)) remote->removeCategoryData(c);
        }
        // Only the upload that completes a sign-in gets here with gameSynced_ false, so later
        // uploads do not reload the lobby.
        if (!gameSynced_) {
            gameSynced_ = true;
            syncOptionEnabled_ = false;
            GameEvents::post(LOBBY_RELOAD_NOTIFICATION);
        }
    } else if (answer == sync_rules::Answer::Unknown) {
        answerLost();
    } else {
        // Refused (another device wrote since this session began, or the session ended): sign
        // in again, and the timestamps decide anew.
        if (!gameSynced_) GameEvents::post(LOBBY_RELOAD_NOTIFICATION);
        // Cleared before the caller runs sendQueued, which then drops the unforced writes instead
        // of sending them into a refused session.
        gameSynced_ = false;
        scheduleRetry("sync init retry", initAttempt_, &SyncHelper::retryInit);
    }
    // Last, so that a listener that drops the scheduled sign-in finds it scheduled.
    if (uploadObserver) {
        // Called through a copy, so that the listener may replace or clear uploadObserver while it
        // runs.
        auto observer = uploadObserver;
        observer(answer == sync_rules::Answer::Applied);
    }
}

// Records what device and server last agreed on. The owner is stored with it because decide counts
// the base of another account as 0.
void SyncHelper::storeBase(int64_t lts, int coins) {
    ledger_.setBase(lts, coins);
    store()->setStringForKey(kHistoryOwner, userId_);
    saveLedger();
}

void SyncHelper::onResponseInit(const std::string& body) {
    auto reply = sync_rules::readInitReply(body);
    if (!reply) {
        // Checked and refused: nothing of it is applied; the sign-in is tried again later.
        scheduleRetry("sync init retry", initAttempt_, &SyncHelper::retryInit);
        return;
    }
    initAttempt_ = 0;
    reply_ = std::move(*reply);
    haveReply_ = true;
    replyTime_ = eng::Clock::getInstance().now();
    serverToken_ = reply_.stkn;
    // Kept apart from reply_, because a merge overwrites reply_.state and the base still needs the
    // coin total the server really has.
    serverCoins_ = reply_.state.coins;
    // A new reply gets the full waiting time for the catalogue again.
    waitedForCatalogue_ = 0;
    // What became of the writes whose answers were lost: the base follows those that arrived.
    const int64_t last = ledger_.resolve(asked_, reply_.arrived, lastChangedTimestamp_);
    // These ids are settled now; the next sendInit builds its own list.
    asked_.clear();
    if (last != lastChangedTimestamp_) updateLastChangedTimeStamp(last);
    saveLedger();
    if (ledger_.inFlight() || !ledger_.unanswered().empty()) {
        // A write went out (or was lost) after this sign-in was sent: it is not in this reply.
        sendInit();
        return;
    }
    decide();
}

// Chooses what follows a valid sign-in reply. It may run several times for one reply, since it
// schedules itself again while the catalogue is not ready.
void SyncHelper::decide() {
    // Uploads built before the downloadable catalogue is known would drop its categories.
    auto* remote = RemoteCategoryHelper::getInstance();
    // 120 steps of 0.5 s make at most about 60 s; after that the decision is made without the
    // catalogue, so a failed download cannot hold up the sync for good.
    if (!remote->isIconsReady() && waitedForCatalogue_ < kCatalogueWaitSteps) {
        ++waitedForCatalogue_;
        scheduler()->schedule([this](float) { decide(); }, this, 0, 0, 0.5f, false, "sync wait catalogue");
        return;
    }
    // The player has already chosen the server's state and restoreChosen merely wanted a fresh
    // reply, so the timestamps are not consulted. The flag is cleared first, so it counts for one
    // reply.
    if (restoreAfterInit_) {
        restoreAfterInit_ = false;
        restoreGameState();
        return;
    }
    const std::string owner = store()->getStringForKey(kHistoryOwner, "");
    const int64_t history = sync_rules::historyFor(owner, userId_, lastChangedTimestamp_);
    // A base agreed with another account says nothing about this one, so it counts as 0.
    const int64_t base = owner == userId_ ? ledger_.baseLts() : 0;
    switch (sync_rules::decideOnInit(history, base, reply_.lts)) {
        case sync_rules::InitAction::UploadFresh:
            if (owner != userId_) {
                // This device's progress starts the account's history.
                store()->setBoolForKey(kSyncEnabled, false);
                store()->setStringForKey(kHistoryOwner, userId_);
                store()->flush();
            }
            // Forced, because gameSynced_ stays false until this very upload is answered as
            // applied.
            syncGameState(true);
            break;
        // gameSynced_ stays false while the question is open, so ordinary uploads and reports do
        // not settle it by overwriting the server's state.
        case sync_rules::InitAction::OfferChoice:
            syncOptionEnabled_ = true;
            GameEvents::post(LOBBY_RELOAD_NOTIFICATION);
            break;
        case sync_rules::InitAction::Restore:
            restoreGameState();
            break;
        case sync_rules::InitAction::Upload:
            syncGameState(true);
            break;
        case sync_rules::InitAction::Merge: {
            sync_rules::SaveState merged = sync_rules::merge(localState(true), reply_.state, ledger_.baseCoins());
            reply_.state = merged;
            // applyRestore writes coins and quizzes only where these flags are set. The merged
            // state holds both, even if the server's reply lacked them.
            reply_.hasCoins = true;
            reply_.hasDqz = true;
            mergeThenUpload_ = true;
            restoreGameState();
            break;
        }
    }
}

// ---- upload --------------------------------------------------------------------------------

sync_rules::SaveState SyncHelper::localState(bool withQuizzes) {
    sync_rules::SaveState s;
    s.coins = MpbGame::getInstance()->getCoins();
    for (const std::string& c : puzzles()->getCategories()) {
        // A locked category is left out of the state altogether; applyRestore reads its absence
        // the same way and locks it.
        if (puzzles()->isCategoryLocked(c)) continue;
        sync_rules::CategoryRecord r;
        const int level = puzzles()->getLevel(c);
        // Levels 0 to 9 are playable and 10 means finished.
        r.li = std::clamp(level, 0, 10);
        // A finished category needs neither level order nor word lists, and its level file may
        // have been removed from the device.
        if (r.li == 10) {
            s.cats[c] = r;
            continue;
        }
        // Fills categoryDoc_, which the word lookups below read, so it has to come before them.
        if (loadJSONCategory(c)) {
            r.lo = puzzles()->getGeneratedRandLevelsOrder(c);
            // li counts in playing order, f in file order: with li 2 and lo {4, 0, 7, ...} the
            // level is entry 7 of the file. An order that is too short gives -1, for which no
            // words are found.
            const int f = r.li < static_cast<int>(r.lo.size()) ? r.lo[r.li] : -1;
            const std::vector<bool> solved = getWordSolveStatus(c, r.li, f);
            // Solved words are reported by number and direction instead of index: a solved word at
            // index 3 with number 5 and orientation "across" adds 5 to r.a, one with any other
            // orientation adds it to r.d.
            for (size_t i = 0; i < solved.size(); ++i) {
                if (!solved[i]) continue;
                (getOrientation(f, static_cast<int>(i)) ? r.a : r.d).push_back(getWordTag(f, static_cast<int>(i)));
            }
        } else {
            // Without a readable level file the words cannot be listed, so the record that
            // restoreCategorydata put into the settings is passed on. Otherwise an upload from
            // this device would lose that progress.
            rapidjson::Document d;
            const rapidjson::Value* info = nullptr;
            if (jsonread::parse(d, store()->getStringForKey("remote_category_" + c + "_save_data")))
                info = jsonread::member(d, "saved_category_info");
            std::optional<sync_rules::CategoryRecord> kept = info ? sync_rules::readRecord(*info) : std::nullopt;
            if (kept) {
                // Replaces the whole record, so li comes from the stored one too and not from the
                // level read above.
                r = *kept;
                r.tw = -1;
            }
            // Reached with no stored record, or with one that has no level order.
            if (r.lo.empty()) r.lo = puzzles()->getGeneratedRandLevelsOrder(c);
        }
        s.cats[c] = r;
    }
    if (withQuizzes) {
        const std::tm now = DailyQuizHelper::getInstance()->getLocalTime();
        // tm_year counts from 1900 and tm_mon from 0. The loop goes back month by month from the
        // current local month to the first filled one, that month included.
        int y = now.tm_year + 1900, m = now.tm_mon + 1;
        while (y > daily_rules::kFirstFilledYear || (y == daily_rules::kFirstFilledYear && m >= daily_rules::kFirstFilledMonth)) {
            for (int d = 1; d <= daily_rules::monthDays(m, y); ++d) {
                // A status without a server value comes back negative and is left out.
                const int v = sync_rules::serverQuizValue(getDailyQuizStatus(d, m, y));
                if (v >= 0) s.dqz[sync_rules::quizKey(y, m, d)] = v;
            }
            // Stepping back from January gives 0, which becomes December of the year before.
            if (--m == 0) {
                m = 12;
                --y;
            }
        }
    }
    return s;
}

// Queues an upload of the whole local state and returns whether it was queued, not whether it
// arrived. force lifts the gameSynced_ condition for the sign-in's own uploads; a token and an
// account are needed in either case.
bool SyncHelper::syncGameState(bool force) {
    if (restoring_) return false;  // the scene a restore replaces saves nothing over it
    // Stamped before the session is checked: a change made offline must still look newer at the
    // next sign-in.
    const int64_t now = markLocalChange();
    if (serverToken_.empty() || userId_.empty() || !(force || gameSynced_)) return false;
    // Quiz statuses go along with forced uploads, or when an earlier quiz report was not applied.
    bool withQuizzes = force;
    if (quizUnsent_) {
        withQuizzes = true;
        quizUnsent_ = false;
    }
    // What waits to go out is older than this state, which holds it all (the coin total too).
    for (const QueuedWrite& q : queued_) {
        // The new upload inherits the flags of what it replaces. Without that, a waiting forced
        // upload would turn into an ordinary one, which sendQueued may drop.
        force = force || q.forced;
        withQuizzes = withQuizzes || q.withQuizzes;
    }
    queued_.clear();
    const sync_rules::SaveState s = localState(withQuizzes);
    const std::string props = sync_rules::writeProps(s, withQuizzes);
    // On the first upload markLocalChange stored nothing because sync was still off, so the stamp
    // is stored here.
    if (!isFBSyncEnabled()) {
        updateLastChangedTimeStamp(now);
        setFBSyncEnabled(true);
    }
    // Stored before the write is queued, since sendInit uses the owner to tell whose writes the
    // ledger holds.
    store()->setStringForKey(kHistoryOwner, userId_);
    QueuedWrite w;
    w.action = "syncgame";
    // The token is left empty and filled in by sendQueued, because a sign-in may replace it while
    // the upload waits.
    w.fields = {{"action", "syncgame"}, {"uid", userId_}, {"stkn", ""}, {"tstmp", to_string(now)}, {"props", props}};
    w.kind = SyncLedger::Write::Kind::Upload;
    w.tstmp = now;
    // For an upload the ledger gets the coin total; for a coin report it gets the change.
    w.value = s.coins;
    w.forced = force;
    w.withQuizzes = withQuizzes;
    queueWrite(std::move(w));
    return true;
}

// Reports a change of the coin total. Without a settled session nothing is queued, but the change
// is stamped, so the next sign-in's decision can take it into account.
bool SyncHelper::updateCoins(int delta) {
    const int64_t now = markLocalChange();
    if (serverToken_.empty() || userId_.empty() || !gameSynced_) return false;
    sendCoinReport(delta, now);
    return true;
}

void SyncHelper::sendCoinReport(int delta, int64_t tstmp) {
    // Splits the signed change into an action and a count for the request, while the ledger keeps
    // the signed number.
    const auto [action, count] = sync_rules::coinReport(delta);
    QueuedWrite w;
    w.action = action;
    w.fields = {{"action", action}, {"uid", userId_}, {"stkn", ""}, {"tstmp", to_string(tstmp)},
                {"count", std::to_string(count)}};
    w.kind = SyncLedger::Write::Kind::Coins;
    w.tstmp = tstmp;
    w.value = delta;
    queueWrite(std::move(w));
}

void SyncHelper::queueWrite(QueuedWrite w) {
    queued_.push_back(std::move(w));
    sendQueued();
}

// Sends waiting writes in order, one at a time: it stops as long as the ledger has a write in
// flight and is called again when an answer arrives. Entries that are dropped do not stop the
// loop.
void SyncHelper::sendQueued() {
    while (!queued_.empty() && !ledger_.inFlight()) {
        QueuedWrite w = std::move(queued_.front());
        queued_.pop_front();
        // A missing token drops even a forced write. With a token, a forced one passes while
        // gameSynced_ is false, as the sign-in's own upload must.
        if (serverToken_.empty() || (!w.forced && (!gameSynced_ || initWhenSettled_))) {
            // A sign-in decides anew (the write before was lost or refused, or one is waiting
            // to go out): the change is marked, and the decision's upload or merge carries it.
            if (w.withQuizzes) quizUnsent_ = true;
            continue;
        }
        // The session of now: a sign-in since it was queued may have replaced the token.
        for (auto& [name, value] : w.fields)
            if (name == "stkn") value = serverToken_;
        // Recorded before it goes out: a program ended before the answer still asks about it.
        const std::string wid = ledger_.record(w.kind, w.tstmp, w.value).id;
        saveLedger();
        send(w.action, std::move(w.fields), wid);
    }
}

// Reports one quiz directly, outside the queue and the ledger. If the report is not applied, the
// completion handler sets quizUnsent_ and the next upload carries the quizzes.
bool SyncHelper::syncDailyQuiz(const std::string& quizId, int status) {
    const int64_t now = markLocalChange();
    if (serverToken_.empty() || userId_.empty() || !gameSynced_) return false;
    // Only statuses 1 and 2 can be reported; another value is stamped as a change but not sent.
    if (status != 1 && status != 2) return false;
    // The server's numbers are one lower than the local ones: 2 is sent as "1" and 1 as "0".
    send("setquizstatus", {{"action", "setquizstatus"}, {"uid", userId_}, {"stkn", serverToken_},
                           {"tstmp", to_string(now)}, {"qname", quizId}, {"status", status == 2 ? "1" : "0"}});
    return true;
}

// ---- restore -------------------------------------------------------------------------------

bool SyncHelper::restoreChosen() {
    if (!haveReply_) return false;
    // An old reply, or one from before a write whose answer was lost (a "New" that failed may
    // have landed after all), is asked for again.
    if (eng::Clock::getInstance().now() - replyTime_ > kReplyFreshSeconds || !ledger_.writes().empty()) {
        // decide finds this flag and restores without asking the player again. A reply 181 s old
        // takes this way, one 179 s old is applied directly if the ledger is empty. True here
        // means that the request was taken up, not that the restore is done.
        restoreAfterInit_ = true;
        initAttempt_ = 0;
        sendInit();
        return true;
    }
    return restoreGameState();
}

bool SyncHelper::restoreGameState() {
    // A further call while the hand-over scene is still pending must not replace the scene a
    // second time.
    if (!haveReply_ || restoring_) return true;
    int tag = SceneHooks::get().getRunningSceneTag();
    // Without the hook the tag is read from the director's running scene, and -1 stands for no
    // scene.
    if (!SceneHooks::get().runningSceneTag) {
        eng::Scene* running = eng::Director::getInstance()->getRunningScene();
        tag = running ? running->getTag() : -1;
    }
    // A tag of 0 or below has no scene to hand over from, so the state is applied on the spot.
    if (tag > 0) {
        // The outgoing scene exits first (its saves land), then the state is written and a
        // new lobby is built from it.
        restoring_ = true;
        eng::Director::getInstance()->replaceScene(RestoreHandOver::make([this] {
            applyRestore();
            restoring_ = false;
            SceneHooks::get().requestLobby("");
        }).get());
        return true;
    }
    applyRestore();
    return true;
}

void SyncHelper::applyRestore() {
    // Works on a copy, so the state stays the same throughout even if reply_ is replaced
    // meanwhile.
    const sync_rules::InitReply r = reply_;
    if (r.hasCoins) MpbGame::getInstance()->setCoins(r.state.coins);
    serverToken_ = r.stkn;
    // Goes by the categories this device knows; entries of the reply for others are passed over.
    for (const std::string& c : puzzles()->getCategories()) {
        auto it = r.state.cats.find(c);
        // A category missing from the reply is locked there, as localState leaves locked ones out,
        // so its local progress is reset.
        if (it != r.state.cats.end()) restoreCategorydata(c, it->second);
        else resetCategory(c);
    }
    // A reply without quiz data leaves the local statuses alone, where an empty set would clear
    // them.
    if (r.hasDqz) {
        const std::tm now = DailyQuizHelper::getInstance()->getLocalTime();
        int y = now.tm_year + 1900, m = now.tm_mon + 1;
        while (y > daily_rules::kFirstFilledYear || (y == daily_rules::kFirstFilledYear && m >= daily_rules::kFirstFilledMonth)) {
            for (int d = 1; d <= daily_rules::monthDays(m, y); ++d) {
                auto q = r.state.dqz.find(sync_rules::quizKey(y, m, d));
                if (q != r.state.dqz.end()) {
                    const int local = sync_rules::localQuizStatus(q->second);
                    // Values without a local meaning are negative and skipped. Unchanged days are
                    // not written, because setDailyQuizStatus flushes the settings on each call.
                    if (local >= 0 && getDailyQuizStatus(d, m, y) != local) setDailyQuizStatus(d, m, y, local);
                } else if (getDailyQuizStatus(d, m, y) != 0) {
                    // A day the reply does not name has no result there, so a local one is
                    // cleared.
                    setDailyQuizStatus(d, m, y, 0);
                }
            }
            if (--m == 0) {
                m = 12;
                --y;
            }
        }
    }
    // The local change time becomes the server's, the same value storeBase takes as the base, so
    // the restore itself does not look like a local change.
    updateLastChangedTimeStamp(r.lts);
    // After a merge the merged state is not on the server until its upload is answered.
    storeBase(r.lts, mergeThenUpload_ ? serverCoins_ : r.state.coins);
    gameSynced_ = true;
    syncOptionEnabled_ = false;
    if (!isFBSyncEnabled()) setFBSyncEnabled(true);
    if (mergeThenUpload_) {
        mergeThenUpload_ = false;
        syncGameState(true);
    }
}

void SyncHelper::resetCategory(const std::string& c) {
    const int level = puzzles()->getLevel(c);
    // Covers the levels reached so far. Level 10 means finished and has no record of its own, so
    // min(10, 9) ends the loop at 9.
    for (int l = 0; l <= std::min(level, 9); ++l)
        if (isLevelProgressSaved(c, l)) setLevelProgressSaved(c, l, false);
    puzzles()->setCategoryLocked(c);
    // The stored record has to go too, or localState could read the old progress back from it.
    if (puzzles()->isCategoryRemote(c)) store()->deleteValueForKey("remote_category_" + c + "_save_data");
    if (level != 0) setLevel(c, 0);
    store()->flush();
}

void SyncHelper::restoreCategorydata(const std::string& c, const sync_rules::CategoryRecord& record) {
    puzzles()->setCategoryUnlocked(c);
    const int li = std::clamp(record.li, 0, 10);
    setLevel(c, li);
    // A finished category has no open level, so no word record is written.
    if (li == 10) return;
    std::vector<int> order = record.lo;
    // The server's level order is taken over if it is a valid one, since li has a meaning only
    // within its order. Otherwise the device's own order is used.
    if (sync_rules::isLevelOrder(order)) puzzles()->setGeneratedRandLevelsOrder(c, order);
    else order = puzzles()->getGeneratedRandLevelsOrder(c);
    const int f = li < static_cast<int>(order.size()) ? order[li] : -1;
    if (loadJSONCategory(c)) {
        const int words = getTotalWords(f);
        std::vector<int> numbers;
        std::vector<bool> across;
        // The two lists run in step with the word indices, so solvedFlags can turn numbers and
        // directions back into flags. This is the reverse of what localState does with a.push_back
        // and d.push_back.
        for (int i = 0; i < words; ++i) {
            numbers.push_back(getWordTag(f, i));
            across.push_back(getOrientation(f, i));
        }
        const std::vector<bool> solved = sync_rules::solvedFlags(numbers, across, record);
        const int count = static_cast<int>(std::count(solved.begin(), solved.end(), true));
        // With every word solved the level is complete and the category moves on, from li 9 to the
        // finished state 10. The check for words > 0 matters: an empty level would also satisfy
        // count == words.
        if (words > 0 && count == words) {
            setLevel(c, li + 1);
            // Progress left over from an earlier run of the next level would otherwise show up
            // when it is opened.
            if (li + 1 < 10 && isLevelProgressSaved(c, li + 1)) setLevelProgressSaved(c, li + 1, false);
        }
        saveProgress(c, li, f, solved);
        return;
    }
    // The level file is not readable here, so numbers cannot be matched to words yet. The record
    // is kept whole in the settings, where localState and restoreSavedCategorydata find it.
    rapidjson::Document d;
    d.SetObject();
    rapidjson::Value v;
    sync_rules::writeRecord(record, v, d.GetAllocator(), true);
    d.AddMember("saved_category_info", v, d.GetAllocator());
    store()->setStringForKey("remote_category_" + c + "_save_data", jsonread::write(d));
    store()->flush();
    if (puzzles()->getCategoryProgressPercentage(c) == 100) setLevel(c, 10);
}

// Applies a record that was put aside while the level file was unavailable. A missing or
// unreadable record changes nothing; if the file still cannot be loaded, restoreCategorydata just
// stores the record again.
void SyncHelper::restoreSavedCategorydata(const std::string& c) {
    rapidjson::Document d;
    if (!jsonread::parse(d, store()->getStringForKey("remote_category_" + c + "_save_data")) || !d.IsObject()) return;
    const rapidjson::Value* info = jsonread::member(d, "saved_category_info");
    if (!info) return;
    auto rec = sync_rules::readRecord(*info);
    if (rec) restoreCategorydata(c, *rec);
}

// ---- level records -------------------------------------------------------------------------

void SyncHelper::setLevel(const std::string& c, int level) {
    store()->setIntegerForKey("category_" + c + "_level", level);
    store()->flush();
}

bool SyncHelper::isLevelProgressSaved(const std::string& c, int level) {
    return store()->getBoolForKey(fmt("category_%s_level_%d_progress_saved", c, level), false);
}

// Setting writes the flag alone. Clearing also deletes the level's word data and the key records
// of its words, so that nothing of the old attempt remains.
void SyncHelper::setLevelProgressSaved(const std::string& c, int level, bool saved) {
    if (saved) {
        store()->setBoolForKey(fmt("category_%s_level_%d_progress_saved", c, level), true);
    } else {
        store()->deleteValueForKey(fmt("category_%s_level_%d_progress_saved", c, level));
        store()->deleteValueForKey(fmt("category_%s_level_%d_progress_saved_data", c, level));
        for (int w = 0; w < kQuestionRecordsPerLevel; ++w) {
            store()->deleteValueForKey(fmt3("keys_state_%s_%d_%d", c, level, w));
            store()->deleteValueForKey(fmt3("saved_keys_string_%s_%d_%d", c, level, w));
            store()->deleteValueForKey(fmt3("saved_keys_state_%s_%d_%d", c, level, w));
        }
    }
    store()->flush();
}

void SyncHelper::saveProgress(const std::string& c, int level, int fileLevel, const std::vector<bool>& solved) {
    // Read from the same setting that is overwritten below; without this a restore would lose
    // which words had used a hint.
    const std::vector<bool> hints = getWordHintStatus(c, level, fileLevel);
    rapidjson::Document d;
    d.SetObject();
    auto& al = d.GetAllocator();
    rapidjson::Value s(rapidjson::kArrayType), h(rapidjson::kArrayType);
    // Stored as a list of indices: flags true, false, true become [0, 2]. flagsOf does the
    // reverse.
    for (size_t i = 0; i < solved.size(); ++i)
        if (solved[i]) s.PushBack(static_cast<int>(i), al);
    for (size_t i = 0; i < hints.size(); ++i)
        if (hints[i]) h.PushBack(static_cast<int>(i), al);
    d.AddMember("solved_words", s, al);
    d.AddMember("hint_used_words", h, al);
    store()->setStringForKey(fmt("category_%s_level_%d_progress_saved_data", c, level), jsonread::write(d));
    store()->flush();
    // The flag comes after the data, so a level marked as saved has its data in place.
    setLevelProgressSaved(c, level, true);
}

namespace {
// Turns a stored index list into one flag per word. With 4 words, [0, 2, 9] gives true, false,
// true, false: the 9 is out of range and ignored. Unreadable text gives all false, and a negative
// word count an empty list.
std::vector<bool> flagsOf(const std::string& text, const char* key, int words) {
    std::vector<bool> out(static_cast<size_t>(std::max(words, 0)), false);
    rapidjson::Document d;
    if (!jsonread::parse(d, text) || !d.IsObject()) return out;
    for (int n : jsonread::intArray(d, key))
        if (n >= 0 && n < words) out[n] = true;
    return out;
}
}  // namespace

// level selects the saved record in playing order, fileLevel the entry of the level file. The
// length comes from categoryDoc_, so loadJSONCategory must have loaded the same category before.
std::vector<bool> SyncHelper::getWordSolveStatus(const std::string& c, int level, int fileLevel) {
    return flagsOf(store()->getStringForKey(fmt("category_%s_level_%d_progress_saved_data", c, level)), "solved_words",
                   getTotalWords(fileLevel));
}

// Has the same precondition as getWordSolveStatus and reads the other list of the same record.
std::vector<bool> SyncHelper::getWordHintStatus(const std::string& c, int level, int fileLevel) {
    return flagsOf(store()->getStringForKey(fmt("category_%s_level_%d_progress_saved_data", c, level)),
                   "hint_used_words", getTotalWords(fileLevel));
}

bool SyncHelper::loadJSONCategory(const std::string& c) {
    // Emptied before anything can fail, so that after a false return the word lookups find nothing
    // instead of the words of the category loaded before.
    categoryDocName_.clear();
    categoryDoc_.SetArray();
    // The name becomes part of a file path, so one that does not pass as a path part is refused
    // before any file is opened.
    if (!PuzzleHelper::isSafePathPart(c)) return false;
    std::vector<uint8_t> data = eng::FileUtils::getInstance()->getDataFromFile(puzzles()->levelFilePath(c));
    if (data.empty()) return false;
    const std::string text =
        content::scrambled(std::string_view(reinterpret_cast<const char*>(data.data()), data.size()));
    rapidjson::Document d;
    if (!jsonread::parse(d, text) || !d.IsArray()) return false;
    // The finished document is swapped in together with its allocator, so nothing is copied and a
    // failed parse does not reach categoryDoc_.
    categoryDoc_.Swap(d);
    categoryDocName_ = c;
    return true;
}

// Returns 0 for an index outside the file, including the -1 used for an unknown level, and for an
// entry that is not an array. getWordTag and getOrientation rely on this for their own bounds.
int SyncHelper::getTotalWords(int f) const {
    if (!categoryDoc_.IsArray() || f < 0 || f >= static_cast<int>(categoryDoc_.Size()) || !categoryDoc_[f].IsArray())
        return 0;
    return static_cast<int>(categoryDoc_[f].Size());
}

// The number is what the saved record uses to name a word; 0 stands for a missing word or number.
int SyncHelper::getWordTag(int f, int word) const {
    if (word < 0 || word >= getTotalWords(f)) return 0;
    return jsonread::integer(categoryDoc_[f][word], "number", 0);
}

bool SyncHelper::getOrientation(int f, int word) const {
    if (word < 0 || word >= getTotalWords(f)) return false;
    std::string o = jsonread::str(categoryDoc_[f][word], "orientation");
    // Lower case makes "Across" and "across" equal; other text, or none, counts as down. The
    // character goes in as unsigned because tolower is undefined for negative values other than
    // EOF.
    std::transform(o.begin(), o.end(), o.begin(), [](unsigned char ch) { return std::tolower(ch); });
    return o == "across";
}

// ---- daily quizzes -------------------------------------------------------------------------

void SyncHelper::attchDailyQuizzesInfo(rapidjson::Value& out, rapidjson::Document::AllocatorType& al) {
    out.SetObject();
    // Builds the full local state for its quiz part, which also leaves another category in
    // categoryDoc_. The keys are copied into al because the map is gone after the loop.
    for (const auto& [key, v] : localState(true).dqz)
        out.AddMember(rapidjson::Value(key.c_str(), static_cast<rapidjson::SizeType>(key.size()), al), rapidjson::Value(v), al);
}

void SyncHelper::setDailyQuizStatus(int day, int month, int year, int status) {
    // The arguments come as day, month, year but quizKey takes year, month, day. Readers and
    // writers must build the key alike.
    store()->setIntegerForKey("daily_quiz_status_" + sync_rules::quizKey(year, month, day), status);
    store()->flush();
}

// A day without a record gives 0, the value applyRestore also writes to clear one.
int SyncHelper::getDailyQuizStatus(int day, int month, int year) {
    return store()->getIntegerForKey("daily_quiz_status_" + sync_rules::quizKey(year, month, day), 0);
}

// ---- conflict ------------------------------------------------------------------------------

std::map<std::string, int> SyncHelper::getConflictMapData() {
    int mine = 0, theirs = 0;
    // Both counts go through this device's category list, so the dialog compares like with like;
    // categories that only the reply knows are not counted.
    for (const std::string& c : puzzles()->getCategories()) {
        if (!puzzles()->isCategoryLocked(c)) ++mine;
        if (reply_.state.cats.count(c)) ++theirs;
    }
    return {{"new-coins", MpbGame::getInstance()->getCoins()},
            {"existing-coins", reply_.state.coins},
            {"new-unlocks", mine},
            {"existing-unlocks", theirs}};
}

// Storage.h: everything the server keeps, as one interface over the SQL backends.
#pragma once
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace srv {

struct Account {
    std::string uid;
    std::string email;
    std::string passwordHash;  // Argon2id string from crypto_pwhash_str
    int64_t created = 0;
};

// The player's saved game: coins, category records and daily-quiz results as JSON objects.
struct GameState {
    int64_t lts = 0;         // milliseconds of the last change; 0 = no progress
    int64_t ltsSession = 0;  // session that wrote lts (0 = none)
    int64_t coins = 0;
    std::string cats = "{}";
    std::string dqz = "{}";
    int64_t version = 0;  // bumped on every write (optimistic concurrency)
};

struct Session {
    int64_t id = 0;
    std::string uid;
    std::string accessHash;  // the access token it was opened with
    int64_t seenLts = 0;     // the lts this session last read or wrote
    int64_t expires = 0;
};

struct TokenRow {
    std::string uid;
    int64_t expires = 0;
};

// Makes a write count once. From the game: its write id, kept with the account's time after the
// write so that a later sign-in can ask whether a write whose answer was lost arrived. From an
// install that sends no id: a coin report's action, time and count.
struct WriteKey {
    std::string wid;
    std::string action;
    int64_t tstmp = 0;
    int64_t count = 0;
    int64_t at = 0;  // server time of the write; ids are forgotten some weeks later
};

struct DeviceCode {
    std::string deviceHash;
    std::string userCode;
    int64_t expires = 0;
    std::string uid;  // empty until a signed-in player approves it
    bool consumed = false;  // with an empty uid: refused
};

struct SupportMessage {
    int64_t id = 0;
    std::string uid, cohort, gameId, email, message;
    int64_t created = 0;
};

struct Rating {
    int64_t id = 0;
    std::string uid;
    int score = 0;
    std::string comment;
    int64_t created = 0;
};

struct EmailRecord {
    std::string email, app, os, ip, fbid;
    int64_t created = 0;
};

enum class Commit { Ok, Conflict, Duplicate, Missing };

// Times are milliseconds since 1970. Every method is one transaction; methods throw
// SqlError when the database fails (the caller answers with a server error).
class Storage {
public:
    virtual ~Storage() = default;
    virtual int schemaVersion() = 0;
    virtual const char* backendName() const = 0;

    // False when the e-mail is already taken. Creates the empty game state too.
    virtual bool createAccount(const Account& a) = 0;
    virtual std::optional<Account> accountByEmail(const std::string& email) = 0;
    virtual std::optional<Account> accountByUid(const std::string& uid) = 0;
    // Removes the account and every row that belongs to it (collected e-mail records that
    // name it included).
    virtual bool deleteAccount(const std::string& uid) = 0;

    // Tokens of a kind ("access", "web") keyed by the hash of the token.
    virtual void putToken(const std::string& kind, const std::string& hash, const std::string& uid,
                          int64_t expires) = 0;
    virtual std::optional<TokenRow> findToken(const std::string& kind, const std::string& hash, int64_t now) = 0;
    virtual void deleteToken(const std::string& kind, const std::string& hash) = 0;

    virtual int64_t createSession(const std::string& hash, const std::string& uid, const std::string& accessHash,
                                  int64_t seenLts, int64_t expires) = 0;
    virtual std::optional<Session> findSession(const std::string& hash, int64_t now) = 0;
    // Ends every session opened with one access token (logout).
    virtual void deleteSessionsOf(const std::string& accessHash) = 0;

    virtual std::optional<GameState> loadState(const std::string& uid) = 0;
    // Writes the state when its version is still expectedVersion (else Conflict), records the
    // write's key when given (Duplicate when it was seen before: nothing is written), and sets
    // the session's seen lts to next.lts.
    virtual Commit commitState(const std::string& uid, const GameState& next, int64_t expectedVersion,
                               int64_t sessionId, const WriteKey* key) = 0;
    // Those of the write ids that the account's writes carried, each with the account's lts
    // right after that write.
    virtual std::map<std::string, int64_t> writesSeen(const std::string& uid, const std::vector<std::string>& wids) = 0;

    virtual bool createDeviceCode(const DeviceCode& d) = 0;
    virtual std::optional<DeviceCode> deviceByUserCode(const std::string& userCode, int64_t now) = 0;
    virtual std::optional<DeviceCode> deviceByHash(const std::string& deviceHash, int64_t now) = 0;
    // Sets the approving account once; false when the code is unknown, expired or taken.
    virtual bool approveDevice(const std::string& userCode, const std::string& uid, int64_t now) = 0;
    // Marks an approved code used; true only for the one caller that did it.
    virtual bool consumeDevice(const std::string& deviceHash, int64_t now) = 0;
    // The player refused the code: it is used up without an account (the game's poll is told
    // so); false when the code is unknown, expired, approved or used.
    virtual bool denyDevice(const std::string& userCode, int64_t now) = 0;

    // Counts one hit on a key within a window and returns the count so far.
    virtual int64_t hit(const std::string& key, int64_t window) = 0;

    virtual void addSupportMessage(const SupportMessage& m) = 0;
    virtual void addRating(const Rating& r) = 0;
    virtual void addEmail(const EmailRecord& e) = 0;
    virtual std::vector<SupportMessage> supportMessagesOf(const std::string& uid) = 0;
    virtual std::vector<Rating> ratingsOf(const std::string& uid) = 0;
    virtual std::vector<SupportMessage> allSupportMessages() = 0;
    virtual std::vector<Rating> allRatings() = 0;
    virtual std::vector<EmailRecord> allEmails() = 0;
    // Collected e-mail records that name the account (its address, or its uid as the game id).
    virtual std::vector<EmailRecord> emailsOf(const std::string& uid) = 0;

    // Drops expired tokens, sessions, device codes and old rate counters.
    virtual void purgeExpired(int64_t now) = 0;
};

}  // namespace srv

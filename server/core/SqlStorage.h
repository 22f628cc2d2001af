// SqlStorage.h: the storage interface on an SQL pool (SQLite or PostgreSQL), with migrations.
#pragma once
#include <memory>
#include <string>

#include "server/core/SqlDb.h"
#include "server/core/Storage.h"

namespace srv {

// Puts the Storage interface on top of an SqlPool, so code holding a Storage reference, such as
// the sync actions, stays the same for SQLite and PostgreSQL. The constructor takes over the pool
// and migrates before it returns, so a caller never gets an object whose migration threw. The pool
// is the only data member: accounts, sessions and game states are not cached in the object.
class SqlStorage : public Storage {
public:
    // Applies every migration newer than the database's version. Throws SqlError.
    explicit SqlStorage(std::unique_ptr<SqlPool> pool);
    // The number of migrations this build knows (the version a fresh database reaches).
    static int latestVersion();

    // Reads the version of the opened database, while latestVersion() tells what this build knows
    // without needing a database.
    int schemaVersion() override;
    const char* backendName() const override;
    bool createAccount(const Account& a) override;
    std::optional<Account> accountByEmail(const std::string& email) override;
    std::optional<Account> accountByUid(const std::string& uid) override;
    bool deleteAccount(const std::string& uid) override;
    void putToken(const std::string& kind, const std::string& hash, const std::string& uid, int64_t expires) override;
    std::optional<TokenRow> findToken(const std::string& kind, const std::string& hash, int64_t now) override;
    void deleteToken(const std::string& kind, const std::string& hash) override;
    int64_t createSession(const std::string& hash, const std::string& uid, const std::string& accessHash,
                          int64_t seenLts, int64_t expires) override;
    std::optional<Session> findSession(const std::string& hash, int64_t now) override;
    void deleteSessionsOf(const std::string& accessHash) override;
    std::optional<GameState> loadState(const std::string& uid) override;
    // The sync code loads a state, changes a copy and passes the loaded version as
    // expectedVersion. On Conflict it loads again and repeats the change, up to 8 attempts. It
    // passes sessionId 0 when the session missed another's write, and a null key when the write
    // carries no id to remember.
    Commit commitState(const std::string& uid, const GameState& next, int64_t expectedVersion, int64_t sessionId,
                       const WriteKey* key) override;
    // An empty map means that none of the ids was seen. The sync code asks this before it applies
    // a change, to answer a repeated write with Duplicate.
    std::map<std::string, int64_t> writesSeen(const std::string& uid, const std::vector<std::string>& wids) override;
    bool createDeviceCode(const DeviceCode& d) override;
    std::optional<DeviceCode> deviceByUserCode(const std::string& userCode, int64_t now) override;
    std::optional<DeviceCode> deviceByHash(const std::string& deviceHash, int64_t now) override;
    bool approveDevice(const std::string& userCode, const std::string& uid, int64_t now) override;
    bool consumeDevice(const std::string& deviceHash, int64_t now) override;
    bool denyDevice(const std::string& userCode, int64_t now) override;
    int64_t hit(const std::string& key, int64_t window) override;
    void addSupportMessage(const SupportMessage& m) override;
    void addRating(const Rating& r) override;
    void addEmail(const EmailRecord& e) override;
    std::vector<SupportMessage> supportMessagesOf(const std::string& uid) override;
    std::vector<Rating> ratingsOf(const std::string& uid) override;
    std::vector<SupportMessage> allSupportMessages() override;
    std::vector<Rating> allRatings() override;
    std::vector<EmailRecord> allEmails() override;
    std::vector<EmailRecord> emailsOf(const std::string& uid) override;
    void purgeExpired(int64_t now) override;

private:
    void migrate();
    // Sole owner of the pool, so the pool lives exactly as long as the storage unless it is reset
    // earlier.
    std::unique_ptr<SqlPool> pool_;
};

}  // namespace srv

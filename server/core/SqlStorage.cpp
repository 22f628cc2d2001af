// SqlStorage.cpp: the server's tables, their migrations and every query (all with bound parameters).
#include "server/core/SqlStorage.h"

#include <functional>

namespace srv {

namespace {

// Keeps accounts, saved games, tokens, sessions, device codes, rate counters and player messages
// in SQL tables, with the same queries for SQLite and PostgreSQL. Construction brings the schema
// up to date, so the other methods can rely on the newest tables. Single statements borrow a
// pooled connection through one(); work that must succeed or fail as a whole goes through inTx(),
// which may run it again after a conflict. Times are passed in by the caller, and a row counts as
// expired once its expires is no longer greater than that time.
constexpr int64_t kWriteIdsKeptMs = 90LL * 24 * 3600 * 1000;

// One entry per schema version; a released entry is never edited, only followed by new ones.
// "{id}" is the dialect's auto-increment key column.
const std::vector<std::string>& migrations() {
    // The index of an entry is the schema version it upgrades from, so the order must not change.
    // Times are BIGINT because milliseconds since 1970 do not fit PostgreSQL's 32-bit INTEGER.
    static const std::vector<std::string> m = {
        // 1: accounts, saved games, tokens and sessions, coin reports.
        "CREATE TABLE accounts (uid TEXT PRIMARY KEY, email TEXT NOT NULL UNIQUE, pwhash TEXT NOT NULL,"
        " created BIGINT NOT NULL);"
        "CREATE TABLE game_state (uid TEXT PRIMARY KEY REFERENCES accounts(uid) ON DELETE CASCADE,"
        " lts BIGINT NOT NULL DEFAULT 0, lts_session BIGINT NOT NULL DEFAULT 0, coins BIGINT NOT NULL DEFAULT 0,"
        " cats TEXT NOT NULL DEFAULT '{}', dqz TEXT NOT NULL DEFAULT '{}', version BIGINT NOT NULL DEFAULT 0);"
        "CREATE TABLE tokens (hash TEXT NOT NULL, kind TEXT NOT NULL, uid TEXT NOT NULL REFERENCES accounts(uid)"
        " ON DELETE CASCADE, expires BIGINT NOT NULL, PRIMARY KEY (kind, hash));"
        "CREATE TABLE sessions (id {id}, hash TEXT NOT NULL UNIQUE, uid TEXT NOT NULL REFERENCES accounts(uid)"
        " ON DELETE CASCADE, access_hash TEXT NOT NULL, seen_lts BIGINT NOT NULL, expires BIGINT NOT NULL);"
        "CREATE INDEX sessions_access ON sessions(access_hash);"
        "CREATE TABLE coin_reports (uid TEXT NOT NULL REFERENCES accounts(uid) ON DELETE CASCADE,"
        " action TEXT NOT NULL, tstmp BIGINT NOT NULL, count BIGINT NOT NULL,"
        " PRIMARY KEY (uid, action, tstmp, count));",
        // 2: device authorization and rate counters.
        "CREATE TABLE device_codes (device_hash TEXT PRIMARY KEY, user_code TEXT NOT NULL UNIQUE,"
        " expires BIGINT NOT NULL, uid TEXT NOT NULL DEFAULT '', consumed INTEGER NOT NULL DEFAULT 0);"
        "CREATE TABLE rate_hits (key TEXT NOT NULL, win BIGINT NOT NULL, count BIGINT NOT NULL,"
        " PRIMARY KEY (key, win));",
        // 3: what players send us: support messages, ratings, collected e-mail addresses.
        "CREATE TABLE support_messages (id {id}, uid TEXT NOT NULL, cohort TEXT NOT NULL, game_id TEXT NOT NULL,"
        " email TEXT NOT NULL, message TEXT NOT NULL, created BIGINT NOT NULL);"
        "CREATE INDEX support_uid ON support_messages(uid);"
        "CREATE TABLE ratings (id {id}, uid TEXT NOT NULL, score INTEGER NOT NULL, comment TEXT NOT NULL,"
        " created BIGINT NOT NULL);"
        "CREATE INDEX ratings_uid ON ratings(uid);"
        "CREATE TABLE emails (id {id}, email TEXT NOT NULL, app TEXT NOT NULL, os TEXT NOT NULL, ip TEXT NOT NULL,"
        " fbid TEXT NOT NULL, created BIGINT NOT NULL);",
        // 4: the ids of the game's writes, so that a device whose answer was lost can ask later.
        "CREATE TABLE writes (uid TEXT NOT NULL REFERENCES accounts(uid) ON DELETE CASCADE, wid TEXT NOT NULL,"
        " lts BIGINT NOT NULL, created BIGINT NOT NULL, PRIMARY KEY (uid, wid));"
        "CREATE INDEX writes_created ON writes(created);",
    };
    return m;
}

std::string forDialect(std::string sql, Dialect d) {
    const std::string key = "{id}";
    const std::string id = d == Dialect::Sqlite ? "INTEGER PRIMARY KEY AUTOINCREMENT" : "BIGSERIAL PRIMARY KEY";
    // The loop ends because the replacement text does not contain the key itself. The '{}' column
    // defaults are left alone, since only the full "{id}" matches.
    for (size_t p; (p = sql.find(key)) != std::string::npos;) sql.replace(p, key.size(), id);
    return sql;
}

// Runs fn inside a transaction, retrying a few times when the backend reports a conflict.
template <typename F>
auto inTx(SqlPool& pool, F fn) -> decltype(fn(std::declval<SqlConn&>())) {
    // Attempts run from 0 to 4, so fn can run up to five times before the conflict reaches the
    // caller. fn must therefore build its results afresh on each run and change nothing outside
    // the database that a rollback would not undo.
    for (int attempt = 0;; ++attempt) {
        // Declared outside the try so that the lease is still held when a catch block rolls back.
        // It ends with each pass of the loop, so a retry leases a connection anew.
        auto conn = pool.acquire();
        try {
            conn->begin();
            auto r = fn(*conn);
            // The commit is inside the try as well, because a conflict may be reported only here;
            // it is then retried like one from fn.
            conn->commit();
            return r;
        } catch (const SqlError& e) {
            conn->rollback();
            if (!e.retryable || attempt >= 4) throw;
        } catch (...) {
            // Exceptions other than SqlError are rolled back and passed on without a retry;
            // commitState uses this to cancel its transaction.
            conn->rollback();
            throw;
        }
    }
}

// Runs one statement with no explicit transaction around it. The lease ends on return, which is
// fine for the caller because SqlResult holds its own copies of the cells.
SqlResult one(SqlPool& pool, const std::string& sql, const std::vector<SqlValue>& params) {
    auto conn = pool.acquire();
    return conn->exec(sql, params);
}

// The to... helpers read cells by position, so the column order of each SELECT that feeds them
// must match. A missing column throws std::out_of_range from at().
Account toAccount(const SqlRow& r) { return Account{r.str(0), r.str(1), r.str(2), r.num(3)}; }

DeviceCode toDevice(const SqlRow& r) {
    return DeviceCode{r.str(0), r.str(1), r.num(2), r.str(3), r.num(4) != 0};
}

SupportMessage toSupport(const SqlRow& r) {
    return SupportMessage{r.num(0), r.str(1), r.str(2), r.str(3), r.str(4), r.str(5), r.num(6)};
}

Rating toRating(const SqlRow& r) {
    return Rating{r.num(0), r.str(1), static_cast<int>(r.num(2)), r.str(3), r.num(4)};
}

}  // namespace

// Adding an entry to migrations() is all it takes to raise this number.
int SqlStorage::latestVersion() { return static_cast<int>(migrations().size()); }

// The migration runs in the constructor, so a failure throws and no object with an outdated schema
// comes to exist.
SqlStorage::SqlStorage(std::unique_ptr<SqlPool> pool) : pool_(std::move(pool)) { migrate(); }

// Applies one migration per pass and commits it together with the new version number. On an empty
// database the passes see versions 0, 1, 2 and 3 and apply an entry each; the fifth sees 4,
// commits and returns. A failure keeps the migrations already committed, and the next start
// continues from there.
void SqlStorage::migrate() {
    auto conn = pool_->acquire();
    conn->execScript("CREATE TABLE IF NOT EXISTS schema_version (version INTEGER NOT NULL)");
    // Several instances may start at once: each migration runs in a transaction that takes
    // the version row, so only one of them applies it.
    for (;;) {
        conn->begin();
        try {
            // The lock must come before the version is read: a second instance waits here and then
            // sees the number the first one committed. EXCLUSIVE mode still lets plain SELECTs
            // through, so schemaVersion() is not held up.
            if (pool_->dialect() == Dialect::Postgres)
                conn->execScript("LOCK TABLE schema_version IN EXCLUSIVE MODE");
            auto r = conn->exec("SELECT version FROM schema_version", {});
            // Only a new database has no row. Inserting it here gives the UPDATE below a row to
            // change.
            if (r.empty()) {
                conn->exec("INSERT INTO schema_version (version) VALUES (0)", {});
            }
            int64_t v = r.empty() ? 0 : r.rows[0].num(0);
            // Greater than is accepted too, so a database already migrated by a newer build is
            // left as it is.
            if (v >= latestVersion()) {
                conn->commit();
                return;
            }
            // Version v means that v entries are applied, so entry v is the next one: at version 2
            // the third entry runs and 3 is stored. Schema changes are transactional in both
            // databases, so a failed entry leaves neither its tables nor the new number.
            conn->execScript(forDialect(migrations()[static_cast<size_t>(v)], pool_->dialect()));
            conn->exec("UPDATE schema_version SET version = $1", {v + 1});
            conn->commit();
        } catch (...) {
            conn->rollback();
            throw;
        }
    }
}

// Gives 0 when the version table has no row.
int SqlStorage::schemaVersion() {
    auto r = one(*pool_, "SELECT version FROM schema_version", {});
    return r.empty() ? 0 : static_cast<int>(r.rows[0].num(0));
}

const char* SqlStorage::backendName() const {
    return pool_->dialect() == Dialect::Sqlite ? "sqlite" : "postgresql";
}

// Returns false when the uid or the e-mail is taken, without saying which. Other database errors
// are thrown.
bool SqlStorage::createAccount(const Account& a) {
    try {
        return inTx(*pool_, [&](SqlConn& c) {
            c.exec("INSERT INTO accounts (uid, email, pwhash, created) VALUES ($1, $2, $3, $4)",
                   {a.uid, a.email, a.passwordHash, a.created});
            // Created in the same transaction because commitState only updates this row and never
            // inserts it; an account without it could not save a game.
            c.exec("INSERT INTO game_state (uid) VALUES ($1)", {a.uid});
            return true;
        });
    } catch (const SqlError& e) {
        if (e.uniqueViolation) return false;
        throw;
    }
}

std::optional<Account> SqlStorage::accountByEmail(const std::string& email) {
    auto r = one(*pool_, "SELECT uid, email, pwhash, created FROM accounts WHERE email = $1", {email});
    if (r.empty()) return std::nullopt;
    return toAccount(r.rows[0]);
}

std::optional<Account> SqlStorage::accountByUid(const std::string& uid) {
    auto r = one(*pool_, "SELECT uid, email, pwhash, created FROM accounts WHERE uid = $1", {uid});
    if (r.empty()) return std::nullopt;
    return toAccount(r.rows[0]);
}

bool SqlStorage::deleteAccount(const std::string& uid) {
    return inTx(*pool_, [&](SqlConn& c) {
        // Has to run while the account row still exists, because the subquery reads the e-mail
        // from it. emails, support_messages, ratings and device_codes have no foreign key to
        // accounts, so no cascade would clear them.
        c.exec("DELETE FROM emails WHERE fbid = $1 OR email = (SELECT email FROM accounts WHERE uid = $1)", {uid});
        c.exec("DELETE FROM support_messages WHERE uid = $1", {uid});
        c.exec("DELETE FROM ratings WHERE uid = $1", {uid});
        c.exec("DELETE FROM device_codes WHERE uid = $1", {uid});
        c.exec("DELETE FROM coin_reports WHERE uid = $1", {uid});
        c.exec("DELETE FROM writes WHERE uid = $1", {uid});
        c.exec("DELETE FROM sessions WHERE uid = $1", {uid});
        c.exec("DELETE FROM tokens WHERE uid = $1", {uid});
        c.exec("DELETE FROM game_state WHERE uid = $1", {uid});
        // The account goes last, after the rows that refer to it, and its count tells whether
        // there was one. Rows stored under a uid without an account are removed all the same,
        // though the result is then false.
        return c.exec("DELETE FROM accounts WHERE uid = $1", {uid}).affected > 0;
    });
}

// The key is kind and hash together, so one hash may exist under two kinds. Storing the same pair
// twice throws SqlError with uniqueViolation set.
void SqlStorage::putToken(const std::string& kind, const std::string& hash, const std::string& uid,
                          int64_t expires) {
    one(*pool_, "INSERT INTO tokens (hash, kind, uid, expires) VALUES ($1, $2, $3, $4)", {hash, kind, uid, expires});
}

// A token whose expires equals now is already invalid. purgeExpired deletes with the opposite
// test, expires <= now, so it never removes a token that this query would still return.
std::optional<TokenRow> SqlStorage::findToken(const std::string& kind, const std::string& hash, int64_t now) {
    auto r = one(*pool_, "SELECT uid, expires FROM tokens WHERE kind = $1 AND hash = $2 AND expires > $3",
                 {kind, hash, now});
    if (r.empty()) return std::nullopt;
    return TokenRow{r.rows[0].str(0), r.rows[0].num(1)};
}

void SqlStorage::deleteToken(const std::string& kind, const std::string& hash) {
    one(*pool_, "DELETE FROM tokens WHERE kind = $1 AND hash = $2", {kind, hash});
}

// RETURNING hands back the generated id from the insert itself, in both dialects. This is the id
// that commitState takes as sessionId.
int64_t SqlStorage::createSession(const std::string& hash, const std::string& uid, const std::string& accessHash,
                                  int64_t seenLts, int64_t expires) {
    auto r = one(*pool_,
                 "INSERT INTO sessions (hash, uid, access_hash, seen_lts, expires) VALUES ($1, $2, $3, $4, $5)"
                 " RETURNING id",
                 {hash, uid, accessHash, seenLts, expires});
    return r.empty() ? 0 : r.rows[0].num(0);
}

std::optional<Session> SqlStorage::findSession(const std::string& hash, int64_t now) {
    auto r = one(*pool_,
                 "SELECT id, uid, access_hash, seen_lts, expires FROM sessions WHERE hash = $1 AND expires > $2",
                 {hash, now});
    if (r.empty()) return std::nullopt;
    const auto& row = r.rows[0];
    return Session{row.num(0), row.str(1), row.str(2), row.num(3), row.num(4)};
}

// One access hash may have several sessions; they all go, and finding none is not an error.
void SqlStorage::deleteSessionsOf(const std::string& accessHash) {
    one(*pool_, "DELETE FROM sessions WHERE access_hash = $1", {accessHash});
}

// The version read here is what commitState expects back as expectedVersion, which ties a save to
// the state it was computed from.
std::optional<GameState> SqlStorage::loadState(const std::string& uid) {
    auto r = one(*pool_, "SELECT lts, lts_session, coins, cats, dqz, version FROM game_state WHERE uid = $1", {uid});
    if (r.empty()) return std::nullopt;
    const auto& row = r.rows[0];
    GameState s;
    s.lts = row.num(0);
    s.ltsSession = row.num(1);
    s.coins = row.num(2);
    s.cats = row.str(3);
    s.dqz = row.str(4);
    s.version = row.num(5);
    return s;
}

// Saves a state only if nobody saved since it was read. Two devices that both read version 7 show
// how: the first update matches and makes it 8, the second finds no row with version 7 and gets
// Conflict. The optional key makes a repeated request harmless, because its row is stored in the
// same transaction as the state. next.version is not used; the database counts up by itself.
Commit SqlStorage::commitState(const std::string& uid, const GameState& next, int64_t expectedVersion,
                               int64_t sessionId, const WriteKey* key) {
    // A state that moved on since it was read must leave no coin row behind: the whole
    // transaction is rolled back through this.
    struct Abort {
        Commit result;
    };
    try {
        return inTx(*pool_, [&](SqlConn& c) {
            // A key with a write id is remembered in writes; one without is remembered as a coin
            // report, where uid, action, tstmp and count together identify it. With a null key
            // nothing guards against repeats.
            if (key && !key->wid.empty()) {
                // ON CONFLICT DO NOTHING turns a repeat into zero affected rows. A unique
                // violation would instead put a PostgreSQL transaction into a failed state.
                auto ins = c.exec("INSERT INTO writes (uid, wid, lts, created) VALUES ($1, $2, $3, $4)"
                                  " ON CONFLICT DO NOTHING",
                                  {uid, key->wid, next.lts, key->at});
                // A plain return is enough here: nothing has been changed yet, so inTx commits an
                // empty transaction.
                if (ins.affected == 0) return Commit::Duplicate;
            } else if (key) {
                auto ins = c.exec(
                    "INSERT INTO coin_reports (uid, action, tstmp, count) VALUES ($1, $2, $3, $4)"
                    " ON CONFLICT DO NOTHING",
                    {uid, key->action, key->tstmp, key->count});
                if (ins.affected == 0) return Commit::Duplicate;
            }
            auto up = c.exec(
                "UPDATE game_state SET lts = $1, lts_session = $2, coins = $3, cats = $4, dqz = $5,"
                " version = version + 1 WHERE uid = $6 AND version = $7",
                {next.lts, next.ltsSession, next.coins, next.cats, next.dqz, uid, expectedVersion});
            // Zero rows can mean that the version moved on or that the uid has no state; the
            // SELECT tells the two apart.
            if (up.affected == 0) {
                auto r = c.exec("SELECT 1 FROM game_state WHERE uid = $1", {uid});
                // Throwing also undoes the key row inserted above, so the same write can be sent
                // again after a Conflict without being taken for a Duplicate. Abort is not an
                // SqlError, so inTx does not retry it.
                throw Abort{r.empty() ? Commit::Missing : Commit::Conflict};
            }
            // 0 stands for no session. Otherwise the session notes the lts it has just written, in
            // step with the state.
            if (sessionId) c.exec("UPDATE sessions SET seen_lts = $1 WHERE id = $2", {next.lts, sessionId});
            return Commit::Ok;
        });
    } catch (const Abort& a) {
        return a.result;
    }
}

// Ids that were never stored, or that purgeExpired has dropped, are simply absent from the result.
// The map is created inside the lambda so that a retry starts with an empty one.
std::map<std::string, int64_t> SqlStorage::writesSeen(const std::string& uid, const std::vector<std::string>& wids) {
    return inTx(*pool_, [&](SqlConn& c) {
        std::map<std::string, int64_t> out;
        for (const std::string& w : wids) {
            auto r = c.exec("SELECT lts FROM writes WHERE uid = $1 AND wid = $2", {uid, w});
            if (!r.empty()) out[w] = r.rows[0].num(0);
        }
        return out;
    });
}

// uid and consumed are not taken from d; the column defaults make every new code unapproved and
// unused. A clash on either code returns false, and expired rows still count for that until they
// are purged.
bool SqlStorage::createDeviceCode(const DeviceCode& d) {
    try {
        one(*pool_, "INSERT INTO device_codes (device_hash, user_code, expires) VALUES ($1, $2, $3)",
            {d.deviceHash, d.userCode, d.expires});
        return true;
    } catch (const SqlError& e) {
        if (e.uniqueViolation) return false;
        throw;
    }
}

// Returns approved and consumed codes too, as long as they have not expired; the caller has to
// look at uid and consumed.
std::optional<DeviceCode> SqlStorage::deviceByUserCode(const std::string& userCode, int64_t now) {
    auto r = one(*pool_,
                 "SELECT device_hash, user_code, expires, uid, consumed FROM device_codes"
                 " WHERE user_code = $1 AND expires > $2",
                 {userCode, now});
    if (r.empty()) return std::nullopt;
    return toDevice(r.rows[0]);
}

std::optional<DeviceCode> SqlStorage::deviceByHash(const std::string& deviceHash, int64_t now) {
    auto r = one(*pool_,
                 "SELECT device_hash, user_code, expires, uid, consumed FROM device_codes"
                 " WHERE device_hash = $1 AND expires > $2",
                 {deviceHash, now});
    if (r.empty()) return std::nullopt;
    return toDevice(r.rows[0]);
}

// A code starts with an empty uid and consumed 0. The conditions are part of the UPDATE, so of two
// simultaneous approvals only one changes the row and gets true; an approved code cannot be moved
// to another account.
bool SqlStorage::approveDevice(const std::string& userCode, const std::string& uid, int64_t now) {
    auto r = one(*pool_,
                 "UPDATE device_codes SET uid = $1 WHERE user_code = $2 AND expires > $3 AND uid = '' AND consumed = 0",
                 {uid, userCode, now});
    return r.affected == 1;
}

// Works only on an approved code and only once: the first call sets consumed, and a second one
// matches no row and gets false.
bool SqlStorage::consumeDevice(const std::string& deviceHash, int64_t now) {
    auto r = one(*pool_,
                 "UPDATE device_codes SET consumed = 1 WHERE device_hash = $1 AND expires > $2 AND uid <> ''"
                 " AND consumed = 0",
                 {deviceHash, now});
    return r.affected == 1;
}

// Marks a still unapproved code as consumed while its uid stays empty. Neither approveDevice nor
// consumeDevice can match it after that, and the empty uid sets it apart from a code that was
// approved and used.
bool SqlStorage::denyDevice(const std::string& userCode, int64_t now) {
    auto r = one(*pool_,
                 "UPDATE device_codes SET consumed = 1 WHERE user_code = $1 AND expires > $2 AND uid = ''"
                 " AND consumed = 0",
                 {userCode, now});
    return r.affected == 1;
}

// Inserting and counting up are one statement, so simultaneous hits are not lost. The first hit in
// a window returns 1, the next 2; a new window number starts a new row.
int64_t SqlStorage::hit(const std::string& key, int64_t window) {
    auto r = one(*pool_,
                 "INSERT INTO rate_hits (key, win, count) VALUES ($1, $2, 1)"
                 " ON CONFLICT (key, win) DO UPDATE SET count = rate_hits.count + 1 RETURNING count",
                 {key, window});
    return r.empty() ? 0 : r.rows[0].num(0);
}

void SqlStorage::addSupportMessage(const SupportMessage& m) {
    one(*pool_,
        "INSERT INTO support_messages (uid, cohort, game_id, email, message, created) VALUES ($1, $2, $3, $4, $5, $6)",
        {m.uid, m.cohort, m.gameId, m.email, m.message, m.created});
}

void SqlStorage::addRating(const Rating& r) {
    one(*pool_, "INSERT INTO ratings (uid, score, comment, created) VALUES ($1, $2, $3, $4)",
        {r.uid, static_cast<int64_t>(r.score), r.comment, r.created});
}

void SqlStorage::addEmail(const EmailRecord& e) {
    one(*pool_, "INSERT INTO emails (email, app, os, ip, fbid, created) VALUES ($1, $2, $3, $4, $5, $6)",
        {e.email, e.app, e.os, e.ip, e.fbid, e.created});
}

std::vector<SupportMessage> SqlStorage::supportMessagesOf(const std::string& uid) {
    std::vector<SupportMessage> out;
    // The loop binds to the data member rows of the temporary result, which keeps the whole
    // temporary alive until the loop ends. Going through a function that returns a reference would
    // not do so before C++23.
    for (const auto& row : one(*pool_,
                               "SELECT id, uid, cohort, game_id, email, message, created FROM support_messages"
                               " WHERE uid = $1 ORDER BY id",
                               {uid}).rows)
        out.push_back(toSupport(row));
    return out;
}

std::vector<Rating> SqlStorage::ratingsOf(const std::string& uid) {
    std::vector<Rating> out;
    for (const auto& row :
         one(*pool_, "SELECT id, uid, score, comment, created FROM ratings WHERE uid = $1 ORDER BY id", {uid}).rows)
        out.push_back(toRating(row));
    return out;
}

std::vector<SupportMessage> SqlStorage::allSupportMessages() {
    std::vector<SupportMessage> out;
    for (const auto& row : one(*pool_,
                               "SELECT id, uid, cohort, game_id, email, message, created FROM support_messages"
                               " ORDER BY id",
                               {}).rows)
        out.push_back(toSupport(row));
    return out;
}

std::vector<Rating> SqlStorage::allRatings() {
    std::vector<Rating> out;
    for (const auto& row : one(*pool_, "SELECT id, uid, score, comment, created FROM ratings ORDER BY id", {}).rows)
        out.push_back(toRating(row));
    return out;
}

std::vector<EmailRecord> SqlStorage::allEmails() {
    std::vector<EmailRecord> out;
    for (const auto& row :
         one(*pool_, "SELECT email, app, os, ip, fbid, created FROM emails ORDER BY id", {}).rows)
        out.push_back(EmailRecord{row.str(0), row.str(1), row.str(2), row.str(3), row.str(4), row.num(5)});
    return out;
}

// Uses the same condition as the first DELETE in deleteAccount, so that what is listed is also
// what is deleted; change them together. Without an account the subquery yields NULL and only the
// fbid test can match.
std::vector<EmailRecord> SqlStorage::emailsOf(const std::string& uid) {
    std::vector<EmailRecord> out;
    for (const auto& row : one(*pool_,
                               "SELECT email, app, os, ip, fbid, created FROM emails WHERE fbid = $1"
                               " OR email = (SELECT email FROM accounts WHERE uid = $1) ORDER BY id",
                               {uid}).rows)
        out.push_back(EmailRecord{row.str(0), row.str(1), row.str(2), row.str(3), row.str(4), row.num(5)});
    return out;
}

// Rate windows are the minute numbers that withinRate passes to hit(): at minute 10000, windows
// below 8560 are deleted. Write ids are kept for 90 days, the default accessTokenMs, so a change
// to one should be weighed against the other.
void SqlStorage::purgeExpired(int64_t now) {
    inTx(*pool_, [&](SqlConn& c) {
        c.exec("DELETE FROM tokens WHERE expires <= $1", {now});
        c.exec("DELETE FROM sessions WHERE expires <= $1", {now});
        c.exec("DELETE FROM device_codes WHERE expires <= $1", {now});
        // Rate windows are minutes; a day of them is plenty.
        c.exec("DELETE FROM rate_hits WHERE win < $1", {now / 60000 - 24 * 60});
        // A device asks about its writes at its next sign-in; one away longer than an access
        // token lives signs in afresh anyway.
        c.exec("DELETE FROM writes WHERE created < $1", {now - kWriteIdsKeptMs});
        // inTx stores the result of fn in a variable, so the lambda has to return something; the
        // value itself is ignored.
        return true;
    });
}

}  // namespace srv

// SyncRules.h: the cloud save's decisions as plain functions: form bodies, reply checks, the
// sign-in decision, category records and the merge of two progress states.
#pragma once
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <rapidjson/document.h>

namespace sync_rules {

constexpr int kLevels = 10;

// ---- wire --------------------------------------------------------------------------------

// name=value pairs joined by '&', each value percent-encoded (unreserved characters kept).
std::string formBody(const std::vector<std::pair<std::string, std::string>>& fields);
std::string percentEncode(const std::string& value);

// "addcoins" for a delta of at least 1, else "usecoins"; the count is the absolute value.
std::pair<std::string, long long> coinReport(int delta);

// A local change never moves the clock of the save backwards.
int64_t nextChangeTime(int64_t now, int64_t lastChanged);

// What became of a write (an upload or a coin report) by its answer: a JSON object whose "sxs"
// is 1 was applied, one with any other "sxs" was refused; anything else (no answer, another
// status, a body that is not JSON) leaves it unknown: it may have arrived or not.
enum class Answer { Applied, Refused, Unknown };
Answer readAnswer(bool transported, const std::string& body);
// The account's time after an upload, from its answer; 0 when the answer does not say.
int64_t answerLts(const std::string& body);
// A write's id as the server takes it: 1 to 40 letters, digits, '-' or '_'.
bool isWriteId(const std::string& id);
// Ids joined by ',' for the sign-in's "wids".
std::string joinIds(const std::vector<std::string>& ids);

// Seconds before retry n (0-based) of a sign-in: 2, 4, 8, ... capped at 60.
double retryDelay(int attempt);
constexpr int kMaxRetries = 6;

// ---- records -------------------------------------------------------------------------------

// One category's progress as it travels: li 0..10, lo the level order (0-based here), a/d the
// numbers of the solved across and down words of the current level, tw the level's word count
// (-1 when absent).
struct CategoryRecord {
    int li = 0;
    std::vector<int> lo;  // empty: not given or not a permutation (the local order is kept)
    std::vector<int> a, d;
    int tw = -1;
    bool operator==(const CategoryRecord&) const = default;
};

// A permutation of 0..9.
bool isLevelOrder(const std::vector<int>& order);

// Reads a record from outside; nullopt when a member has the wrong type or range. An "lo" that
// is not a permutation of 1..10 reads as empty.
std::optional<CategoryRecord> readRecord(const rapidjson::Value& v);
// {"li":10} for a finished category, else {"lo":[...+1],"li":n,"ld":{"a":[..],"d":[..]}} and
// "tw" when withWordCount and known.
void writeRecord(const CategoryRecord& r, rapidjson::Value& out, rapidjson::Document::AllocatorType& al,
                 bool withWordCount);

// The whole state of one side.
struct SaveState {
    int coins = 0;
    std::map<std::string, CategoryRecord> cats;
    std::map<std::string, int> dqz;  // "YYYYMMDD" -> 0 played / 1 completed
    bool operator==(const SaveState&) const = default;
};

// The compact "props" JSON; dqz only when withQuizzes.
std::string writeProps(const SaveState& s, bool withQuizzes);

// The checked reply to "initmobile".
struct InitReply {
    std::string stkn;
    int64_t lts = 0;
    bool hasCoins = false;
    SaveState state;
    bool hasDqz = false;
    // The asked write ids that arrived, each with the account's time after it ("wids").
    std::map<std::string, int64_t> arrived;
};
// nullopt unless the body is a JSON object with "sxs":1, a non-empty string "stkn" and every
// present member of the right type and range (coins >= 0, li 0..10, a/d distinct integers,
// dqz values 0 or 1 under valid date keys, wids write ids with times).
std::optional<InitReply> readInitReply(const std::string& body);
// "sxs" is the integer 1.
bool replySucceeded(const std::string& body);

// "%d%02d%02d" and its check.
std::string quizKey(int year, int month, int day);
bool isQuizKey(const std::string& key);
// Local quiz status (0 none, 1 played, 2 completed) to the server's value and back (-1: not
// uploaded / nothing to change).
int serverQuizValue(int localStatus);
int localQuizStatus(int serverValue);

// ---- decisions -----------------------------------------------------------------------------

// The device's history counts only for the account it was made with. An unowned history (an
// install from before owners were kept) belongs to the first account that signs in.
int64_t historyFor(const std::string& historyOwner, const std::string& uid, int64_t lastChanged);

enum class InitAction {
    UploadFresh,  // the server has nothing: forced upload with quizzes
    OfferChoice,  // no history here, progress there: the conflict dialog
    Restore,      // only the server moved since the last sync
    Upload,       // only this device moved (or neither)
    Merge,        // both moved: merge, then a forced upload
};
// history: this device's last change for this account (0: none); base: the server time of the
// last exchange this device completed (0: none); lts: the server's last change.
InitAction decideOnInit(int64_t history, int64_t base, int64_t lts);

// Solved flags of a level's words from the record's numbers. numbers/across describe the words
// in file order.
std::vector<bool> solvedFlags(const std::vector<int>& numbers, const std::vector<bool>& across,
                              const CategoryRecord& r);

// Three-way merge: what neither side loses. Coins: the server's balance plus what this device
// changed since the base it last exchanged. Categories: unlocked on either side; the further
// level wins; on the same level of the same level file the solved words are joined. Quizzes:
// the better status of the day.
SaveState merge(const SaveState& local, const SaveState& server, int baseCoins);
CategoryRecord mergeRecord(const CategoryRecord& local, const CategoryRecord& server);

// The figures of the conflict dialog.
struct ConflictFigures {
    int newCoins = 0, existingCoins = 0, newUnlocks = 0, existingUnlocks = 0;
};

}  // namespace sync_rules

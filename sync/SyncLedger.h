// SyncLedger.h: what this device is sure the server holds, and the writes it is not sure of.
// The base is the account's time and balance at the last exchange whose outcome is known; the
// three-way merge counts this device's coin changes from it. A write (an upload or a coin
// report) whose answer was lost may or may not have arrived; the next sign-in asks the server
// by the write's id, and the base follows what arrived, so a change is neither lost nor counted
// twice.
#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "sync/SyncRules.h"

class SyncLedger {
public:
    struct Write {
        enum class Kind { Upload, Coins };
        Kind kind = Kind::Upload;
        std::string id;
        int64_t tstmp = 0;
        int value = 0;         // the balance uploaded, or the coin change reported
        bool inFlight = true;  // sent and not answered yet; false: its answer was lost
        bool operator==(const Write&) const = default;
    };
    // The most writes a sign-in asks about (the server's limit).
    static constexpr size_t kMaxAsked = 64;

    SyncLedger();

    int64_t baseLts() const { return baseLts_; }
    int baseCoins() const { return baseCoins_; }
    void setBase(int64_t lts, int coins);

    // A write about to be sent, with a fresh id.
    const Write& record(Write::Kind kind, int64_t tstmp, int value);
    // The answer to a write. An applied upload is the new base (lts: the account's time it
    // names, else the write's own) and makes every earlier write moot; an applied report moves
    // the base's balance; a refused write is forgotten; an unknown one waits for the next
    // sign-in. Returns the device's last-change time, moved so that it differs from the base
    // exactly when the device changed something after the write.
    int64_t answered(const std::string& id, sync_rules::Answer answer, int64_t lts, int64_t lastChanged);
    // A write is on its way: a sign-in now would be answered without it.
    bool inFlight() const;
    // The writes whose answers were lost, oldest first (the newest kMaxAsked of them).
    std::vector<std::string> unanswered() const;
    // A sign-in's word on the writes it asked about: those it names arrived, the others never
    // will. Returns the last-change time as answered() does.
    int64_t resolve(const std::vector<std::string>& asked, const std::map<std::string, int64_t>& arrived,
                    int64_t lastChanged);
    // Forgets every write (they belong to another account).
    void clearWrites() { writes_.clear(); }
    const std::vector<Write>& writes() const { return writes_; }

    // The writes as JSON text for the settings store; read back, each counts as unanswered.
    std::string saveWrites() const;
    void loadWrites(const std::string& text);

    // Where ids come from (random unless a test sets it).
    std::function<std::string()> makeId;

private:
    int64_t applied(size_t index, int64_t lts, int64_t lastChanged);

    int64_t baseLts_ = 0;
    int baseCoins_ = 0;
    std::vector<Write> writes_;
};

// SyncSimulationTest.cpp: two devices on one account going offline and online at random while
// they play, against the server's own handlers (in this process, on SQLite). Each device follows
// the cloud save's rules; at the end both sign in again and the server must hold every solved
// word, coin change, unlock and quiz either device made. SYNC_SIM_RUNS sets the number of runs.
#include <gtest/gtest.h>

#include <cstdlib>
#include <random>
#include <set>

#include "sync/SyncRules.h"
#include "tests/server/ServerTestEnv.h"

using namespace srvtest;
using namespace sync_rules;

namespace {

constexpr int kCategories = 4;
constexpr int kWords = 4;  // 1 and 3 across, 2 and 4 down
const std::vector<int> kOrder{0, 1, 2, 3, 4, 5, 6, 7, 8, 9};

std::string cat(int i) { return "c" + std::to_string(i); }

// What the two devices did, together.
struct Truth {
    int coins = 1000;
    std::set<std::string> unlocked;
    std::map<std::string, int> maxLevel;
    std::map<std::string, std::set<int>> wordsAtMax;  // words solved at maxLevel, either side
    std::map<std::string, int> dqz;
    void solved(const std::string& c, int level, int word) {
        if (level > maxLevel[c]) {
            maxLevel[c] = level;
            wordsAtMax[c].clear();
        }
        if (level == maxLevel[c]) wordsAtMax[c].insert(word);
    }
    void reached(const std::string& c, int level) {
        if (level > maxLevel[c]) {
            maxLevel[c] = level;
            wordsAtMax[c].clear();
        }
    }
};

class Simulation : public ServerFixture {
protected:
    struct Device {
        SaveState s;
        int64_t lastChanged = 0, baseLts = 0;
        int baseCoins = 0;
        bool enabled = false, synced = false, online = false, forceNext = false;
        std::string stkn;
        // Uploads and coin reports sent without an answer: their outcome is learnt later.
        std::map<int64_t, int> unansweredUploads;  // tstmp -> coins uploaded
        struct Report {
            int delta;
            int64_t tstmp;
        };
        std::vector<Report> unansweredCoins;
    };

    std::mt19937 rng;
    Player player;
    Truth truth;
    int64_t wall = 1700000000000;
    double lossRate = std::getenv("SIM_LOSS") ? 0.1 : 0.0;
    bool skew = std::getenv("SIM_NO_SKEW") == nullptr;
    int refusals = 0, merges = 0, restores = 0;

    bool chance(double p) { return std::uniform_real_distribution<double>(0, 1)(rng) < p; }
    int pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng); }

    // A request that may be lost on its way (nothing reaches the server) or on its way back
    // (the server applied it, the device hears nothing): nullopt either way.
    // Whole-state uploads lose only their way there unless SIM_LOSE_UPLOAD_REPLIES is set: an
    // upload applied but never answered, followed by the other device's write, leaves the
    // device unable to tell its base (see the closing check).
    std::optional<std::string> post(const std::string& body) {
        const bool trace = std::getenv("SIM_TRACE") != nullptr;
        if (chance(lossRate / 2)) {
            if (trace) std::printf("lost out %s\n", body.substr(0, 60).c_str());
            return std::nullopt;
        }
        srv::Reply r = run(body);
        if (trace) std::printf("%s -> %s\n", body.substr(0, body.find("props") == std::string::npos ? 140 : body.find("props") + 40).c_str(), r.body.substr(0, 60).c_str());
        const bool upload = body.rfind("action=syncgame", 0) == 0;
        const bool coin = body.rfind("action=addcoins", 0) == 0 || body.rfind("action=usecoins", 0) == 0;
        if ((!upload || loseUploadReplies) && (!coin || loseCoinReplies) && chance(lossRate / 2)) return std::nullopt;
        return r.body;
    }
    bool loseUploadReplies = std::getenv("SIM_LOSE_UPLOAD_REPLIES") != nullptr;
    bool loseCoinReplies = std::getenv("SIM_LOSE_COIN_REPLIES") != nullptr;

    int64_t now(Device& d) {
        // Device clocks wander: up to an hour behind.
        wall += 1 + pick(5000);
        return wall - (skew && pick(4) == 0 ? 3600000 : 0) + 0 * d.lastChanged;
    }
    int64_t mark(Device& d) {
        const int64_t t = nextChangeTime(now(d), d.lastChanged);
        if (d.enabled) d.lastChanged = t;
        return t;
    }

    void apply(Device& d, const InitReply& r) {
        d.s = r.state;
        d.lastChanged = d.baseLts = r.lts;
        d.baseCoins = r.state.coins;
        d.enabled = d.synced = true;
    }

    void upload(Device& d, bool force) {
        const int64_t t = mark(d);
        force = force || d.forceNext;
        if (d.stkn.empty() || !(force || d.synced)) return;
        if (!d.enabled) {
            d.lastChanged = t;
            d.enabled = true;
        }
        auto reply = post(formBody({{"action", "syncgame"}, {"uid", player.uid}, {"stkn", d.stkn},
                                    {"tstmp", std::to_string(t)}, {"props", writeProps(d.s, force)}}));
        if (!reply) {
            d.unansweredUploads[t] = d.s.coins;  // retried by the next change or sign-in
            return;
        }
        if (replySucceeded(*reply)) {
            d.baseLts = t;
            d.baseCoins = d.s.coins;
            d.synced = true;
            if (force) d.forceNext = false;
            // The balance on the server is this one now: earlier reports are inside it.
            d.unansweredCoins.clear();
            d.unansweredUploads.clear();
            return;
        }
        ++refusals;
        d.synced = false;
        signIn(d);
    }

    void signIn(Device& d) {
        for (int attempt = 0; attempt < 4; ++attempt) {
            auto body = post(formBody({{"action", "initmobile"}, {"uid", player.uid}, {"atkn", player.atkn}}));
            if (!body) continue;
            auto r = readInitReply(*body);
            if (!r) continue;
            d.stkn = r->stkn;
            // The server's last change may be an upload of ours whose answer was lost.
            auto mine = d.unansweredUploads.find(r->lts);
            if (mine != d.unansweredUploads.end()) {
                d.baseLts = mine->first;
                d.baseCoins = mine->second;
                d.unansweredCoins.clear();
            }
            d.unansweredUploads.clear();
            // Reports without an answer are sent again with their own time: the server counts
            // each once and now says so.
            std::vector<Device::Report> again;
            again.swap(d.unansweredCoins);
            for (const Device::Report& rep : again) sendCoins(d, rep.delta, rep.tstmp);
            // A report still unanswered would leave the base unknown: decide later.
            if (!d.unansweredCoins.empty()) continue;
            switch (decideOnInit(d.lastChanged, d.baseLts, r->lts)) {
                case InitAction::UploadFresh:
                case InitAction::Upload:
                    upload(d, true);
                    break;
                case InitAction::OfferChoice:  // a new device with nothing played keeps "Existing"
                case InitAction::Restore:
                    ++restores;
                    apply(d, *r);
                    break;
                case InitAction::Merge: {
                    ++merges;
                    InitReply m = *r;
                    m.state = merge(d.s, r->state, d.baseCoins);
                    apply(d, m);
                    // The merged state is not on the server until its upload is answered.
                    d.baseCoins = r->state.coins;
                    upload(d, true);
                    break;
                }
            }
            return;
        }
    }

    void coins(Device& d, int delta) {
        d.s.coins += delta;
        truth.coins += delta;
        const int64_t t = mark(d);
        if (d.stkn.empty() || !d.synced || !d.online) return;
        sendCoins(d, delta, t);
    }

    void sendCoins(Device& d, int delta, int64_t t) {
        auto [action, count] = coinReport(delta);
        auto reply = post(formBody({{"action", action}, {"uid", player.uid}, {"stkn", d.stkn},
                                    {"tstmp", std::to_string(t)}, {"count", std::to_string(count)}}));
        if (!reply) {
            d.unansweredCoins.push_back({delta, t});
            return;
        }
        if (replySucceeded(*reply)) d.baseCoins += delta;
    }

    void play(Device& d) {
        const int what = pick(10);
        if (what < 5) {
            std::vector<std::string> open;
            for (auto& [c, r] : d.s.cats)
                if (r.li < 10) open.push_back(c);
            if (open.empty()) return;
            const std::string c = open[pick(static_cast<int>(open.size()))];
            CategoryRecord& r = d.s.cats[c];
            const int w = 1 + pick(kWords);
            std::vector<int>& list = (w % 2 == 1) ? r.a : r.d;
            if (std::find(list.begin(), list.end(), w) != list.end()) return;
            list.push_back(w);
            truth.solved(c, r.li, w);
            if (static_cast<int>(r.a.size() + r.d.size()) == kWords) {
                ++r.li;
                r.a.clear();
                r.d.clear();
                truth.reached(c, r.li);
            }
            upload(d, false);
        } else if (what < 7) {
            coins(d, pick(2) ? 1 + pick(20) : -(1 + pick(10)));
        } else if (what < 8) {
            const std::string c = cat(pick(kCategories));
            if (d.s.cats.count(c)) return;
            d.s.cats[c] = CategoryRecord{0, kOrder, {}, {}, -1};
            truth.unlocked.insert(c);
            truth.reached(c, 0);
            upload(d, false);
        } else if (what < 9) {
            const std::string day = "202401" + std::string(1, char('1' + pick(2))) + std::string(1, char('1' + pick(9)));
            const int v = pick(2);
            int& mine = d.s.dqz[day];
            mine = std::max(mine, v);
            truth.dqz[day] = std::max(truth.dqz.count(day) ? truth.dqz[day] : 0, v);
            const int64_t t = mark(d);
            if (d.online && d.synced &&
                !post(formBody({{"action", "setquizstatus"}, {"uid", player.uid}, {"stkn", d.stkn},
                                {"tstmp", std::to_string(t)}, {"qname", day}, {"status", std::to_string(mine)}})))
                d.forceNext = true;  // the next upload carries the quizzes
        } else {
            d.online = !d.online;
            if (d.online) signIn(d);
            else d.stkn.clear(), d.synced = false;
        }
    }

    // One run; returns what was lost (empty when nothing).
    std::string runOnce(unsigned seed) {
        rng.seed(seed);
        truth = Truth{};
        // Each run in a minute of its own, within the sign-in rate limits.
        clock += 120000;
        ctx->cfg.initPerAccount = 1000;
        ctx->cfg.initPerAddress = 100000;
        player = newPlayer("sim" + std::to_string(seed) + "@example.org");
        Device dev[2];
        for (Device& d : dev) d.s.coins = 1000;
        // The first install starts the account; the second signs in before it plays.
        // (on a clean line: a device that never synchronised and then chooses "Existing" gives
        // up its own play by the player's choice, which is no loss to look for here)
        const double loss = lossRate;
        lossRate = 0;
        dev[0].online = true;
        signIn(dev[0]);
        dev[1].online = true;
        signIn(dev[1]);
        lossRate = loss;
        const int steps = 20 + pick(40);
        for (int i = 0; i < steps; ++i) play(dev[pick(2)]);
        // Both come online on a clean line until they agree.
        lossRate = 0;
        for (int round = 0; round < 3; ++round)
            for (Device& d : dev) {
                d.online = true;
                signIn(d);
            }
        lossRate = std::getenv("SIM_LOSS") ? 0.1 : 0.0;
        auto r = readInitReply(run(formBody({{"action", "initmobile"}, {"uid", player.uid}, {"atkn", player.atkn}})).body);
        if (!r) return "no final state";
        const SaveState& srvState = r->state;
        std::string lost;
        if (srvState.coins != truth.coins)
            lost += " coins " + std::to_string(srvState.coins) + " want " + std::to_string(truth.coins);
        for (const std::string& c : truth.unlocked) {
            auto it = srvState.cats.find(c);
            if (it == srvState.cats.end()) {
                lost += " unlock " + c;
                continue;
            }
            if (it->second.li < truth.maxLevel[c]) lost += " level " + c;
            if (it->second.li == truth.maxLevel[c] && it->second.li < 10)
                for (int w : truth.wordsAtMax[c]) {
                    const std::vector<int>& list = w % 2 == 1 ? it->second.a : it->second.d;
                    if (std::find(list.begin(), list.end(), w) == list.end()) lost += " word " + c + ":" + std::to_string(w);
                }
        }
        for (auto& [day, v] : truth.dqz) {
            auto it = srvState.dqz.find(day);
            if (it == srvState.dqz.end() || it->second < v) lost += " quiz " + day;
        }
        for (const Device& d : dev)
            if (!(d.s == srvState)) lost += " a device differs from the server";
        return lost;
    }
};

TEST_F(Simulation, TwoDevicesOfflineAndOnlineLoseNothing) {
    const char* env = std::getenv("SYNC_SIM_RUNS");
    const int runs = env ? std::atoi(env) : 40;
    int failed = 0;
    for (int i = 0; i < runs; ++i) {
        const std::string lost = runOnce(1000u + static_cast<unsigned>(i));
        if (!lost.empty()) {
            ++failed;
            ADD_FAILURE() << "seed " << 1000 + i << ":" << lost;
            if (failed > 50) break;
        }
    }
    std::fprintf(stderr, "runs %d, refused uploads %d, merges %d, restores %d, failed %d\n", runs, refusals, merges, restores,
                failed);
}

}  // namespace

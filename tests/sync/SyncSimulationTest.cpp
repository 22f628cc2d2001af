// SyncSimulationTest.cpp: two devices on one account going offline and online at random while
// they play, against the server's own handlers (in this process, on SQLite), on a clean line and
// on one that loses requests on their way and answers on theirs. Each device keeps its base and
// its unanswered writes in a SyncLedger and decides as SyncHelper does; at the end both sign in
// again and the server must hold every solved word, coin change, unlock and quiz either device
// made. SYNC_SIM_RUNS sets the number of runs, SIM_SEED runs one seed, SIM_TRACE prints traffic.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <random>
#include <set>

#include "sync/SyncLedger.h"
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
        reached(c, level);
        if (level == maxLevel[c]) wordsAtMax[c].insert(word);
    }
    void reached(const std::string& c, int level) {
        if (level > maxLevel[c]) {
            maxLevel[c] = level;
            wordsAtMax[c].clear();
        }
    }
};

struct Figures {
    int runs = 0, failed = 0, refusals = 0, merges = 0, restores = 0, lostAnswers = 0;
};

class Simulation : public ServerFixture {
protected:
    // One install: its save, its history and what SyncHelper keeps besides.
    struct Device {
        SaveState s;
        int64_t lastChanged = 0;
        SyncLedger ledger;
        bool enabled = false;  // "fb_sync_enabled"
        bool synced = false;   // gameSynced
        bool online = false;
        bool quizUnsent = false;
        bool retryPending = false;  // the sign-in scheduled after a failure
        int retries = 0;
        std::string stkn;
    };

    std::mt19937 rng;
    Player player;
    Truth truth;
    Device* devs = nullptr;
    int64_t wall = 1700000000000;
    double lossRate = 0;
    bool skew = std::getenv("SIM_NO_SKEW") == nullptr;
    bool trace = std::getenv("SIM_TRACE") != nullptr;
    Figures fig;

    bool chance(double p) { return std::uniform_real_distribution<double>(0, 1)(rng) < p; }
    int pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng); }
    int index(const Device& d) const { return static_cast<int>(&d - devs); }

    // A request that may be lost on its way (nothing reaches the server) or on its way back
    // (the server applied it, the device hears nothing): nullopt either way. Offline, nothing
    // gets through.
    std::optional<std::string> post(const Device& d, const std::string& body) {
        const std::string head = body.substr(0, body.find("&uid"));
        if (!d.online || chance(lossRate / 2)) {
            if (trace) std::printf("dev%d %s lost on its way\n", index(d), head.c_str());
            return std::nullopt;
        }
        srv::Reply r = run(body);
        if (chance(lossRate / 2)) {
            if (trace) std::printf("dev%d %s applied, answer lost: %s\n", index(d), head.c_str(), r.body.substr(0, 40).c_str());
            return std::nullopt;
        }
        if (trace) std::printf("dev%d %s -> %s\n", index(d), head.c_str(), r.body.substr(0, 60).c_str());
        return r.body;
    }

    int64_t now() {
        // Device clocks wander: up to an hour behind.
        wall += 1 + pick(5000);
        return wall - (skew && pick(4) == 0 ? 3600000 : 0);
    }
    // Marking a local change.
    int64_t mark(Device& d) {
        const int64_t t = nextChangeTime(now(), d.lastChanged);
        if (d.enabled) d.lastChanged = t;
        return t;
    }

    // An answer that never came: nothing more goes out until a sign-in learnt what arrived.
    void answerLost(Device& d) {
        ++fig.lostAnswers;
        d.synced = false;
        scheduleSignIn(d);
    }
    void scheduleSignIn(Device& d) { d.retryPending = d.retries < kMaxRetries; }

    // syncGameState and its answer.
    void upload(Device& d, bool force) {
        const int64_t t = mark(d);
        if (d.stkn.empty() || !(force || d.synced)) return;
        if (d.quizUnsent) {
            force = true;
            d.quizUnsent = false;
        }
        const std::string props = writeProps(d.s, force);
        if (!d.enabled) {
            d.lastChanged = t;
            d.enabled = true;
        }
        const std::string wid = d.ledger.record(SyncLedger::Write::Kind::Upload, t, d.s.coins).id;
        auto reply = post(d, formBody({{"action", "syncgame"}, {"uid", player.uid}, {"stkn", d.stkn},
                                       {"tstmp", std::to_string(t)}, {"props", props}, {"wid", wid}}));
        const Answer a = readAnswer(reply.has_value(), reply.value_or(""));
        d.lastChanged = d.ledger.answered(wid, a, answerLts(reply.value_or("")), d.lastChanged);
        if (a == Answer::Applied) {
            d.synced = true;
        } else if (a == Answer::Unknown) {
            answerLost(d);
        } else {
            ++fig.refusals;
            d.synced = false;
            scheduleSignIn(d);
        }
    }

    // updateCoins and its answer.
    void coins(Device& d, int delta) {
        d.s.coins += delta;
        truth.coins += delta;
        const int64_t t = mark(d);
        if (d.stkn.empty() || !d.synced) return;
        const std::string wid = d.ledger.record(SyncLedger::Write::Kind::Coins, t, delta).id;
        auto [action, count] = coinReport(delta);
        auto reply = post(d, formBody({{"action", action}, {"uid", player.uid}, {"stkn", d.stkn},
                                       {"tstmp", std::to_string(t)}, {"count", std::to_string(count)}, {"wid", wid}}));
        const Answer a = readAnswer(reply.has_value(), reply.value_or(""));
        d.lastChanged = d.ledger.answered(wid, a, 0, d.lastChanged);
        if (a == Answer::Unknown) answerLost(d);
    }

    // Restoring a server state (also a merged one).
    void apply(Device& d, const InitReply& r) {
        d.s = r.state;
        d.lastChanged = r.lts;
        d.ledger.setBase(r.lts, r.state.coins);
        d.enabled = d.synced = true;
    }

    // sendInit, onResponseInit and the decision. One attempt; a failure schedules the next.
    void signIn(Device& d) {
        d.retryPending = false;
        d.synced = false;
        const std::vector<std::string> asked = d.ledger.unanswered();
        std::vector<std::pair<std::string, std::string>> fields = {
            {"action", "initmobile"}, {"uid", player.uid}, {"atkn", player.atkn}};
        if (!asked.empty()) fields.emplace_back("wids", joinIds(asked));
        auto body = post(d, formBody(fields));
        auto r = body ? readInitReply(*body) : std::nullopt;
        if (!r) {
            ++d.retries;
            scheduleSignIn(d);
            return;
        }
        d.retries = 0;
        d.stkn = r->stkn;
        d.lastChanged = d.ledger.resolve(asked, r->arrived, d.lastChanged);
        const InitAction action = decideOnInit(d.lastChanged, d.ledger.baseLts(), r->lts);
        if (trace)
            std::printf("dev%d decides %d: history %lld base %lld/%d, server %lld/%d, local coins %d\n", index(d),
                        static_cast<int>(action), static_cast<long long>(d.lastChanged),
                        static_cast<long long>(d.ledger.baseLts()), d.ledger.baseCoins(), static_cast<long long>(r->lts),
                        r->state.coins, d.s.coins);
        switch (action) {
            case InitAction::UploadFresh:
            case InitAction::Upload:
                upload(d, true);
                break;
            case InitAction::OfferChoice:  // a new device with nothing played keeps "Existing"
            case InitAction::Restore:
                ++fig.restores;
                apply(d, *r);
                break;
            case InitAction::Merge: {
                ++fig.merges;
                InitReply m = *r;
                m.state = merge(d.s, r->state, d.ledger.baseCoins());
                apply(d, m);
                // The merged state is not on the server until its upload is answered.
                d.ledger.setBase(r->lts, r->state.coins);
                upload(d, true);
                break;
            }
        }
    }

    void play(Device& d) {
        if (d.retryPending) signIn(d);  // the scheduled retry comes due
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
            if (d.stkn.empty() || !d.synced) return;
            auto reply = post(d, formBody({{"action", "setquizstatus"}, {"uid", player.uid}, {"stkn", d.stkn},
                                           {"tstmp", std::to_string(t)}, {"qname", day}, {"status", std::to_string(mine)}}));
            if (readAnswer(reply.has_value(), reply.value_or("")) != Answer::Applied)
                d.quizUnsent = true;  // the next upload carries the quizzes
        } else {
            // Offline nothing gets through; back online the platform signs in again.
            d.online = !d.online;
            if (d.online) {
                d.retries = 0;
                signIn(d);
            }
        }
    }

    // One run; returns what was lost (empty when nothing).
    std::string runOnce(unsigned seed, double loss) {
        rng.seed(seed);
        truth = Truth{};
        // Each run in a minute of its own, within the sign-in rate limits.
        clock += 120000;
        ctx->cfg.initPerAccount = 1000;
        ctx->cfg.initPerAddress = 100000;
        player = newPlayer("sim" + std::to_string(seed) + "@example.org");
        Device dev[2];
        devs = dev;
        for (Device& d : dev) d.s.coins = 1000;
        // The first install starts the account; the second signs in before it plays.
        // (on a clean line: a device that never synchronised and then chooses "Existing" gives
        // up its own play by the player's choice, which is no loss to look for here)
        lossRate = 0;
        for (Device& d : dev) {
            d.online = true;
            signIn(d);
        }
        lossRate = loss;
        const int steps = 20 + pick(40);
        for (int i = 0; i < steps; ++i) play(dev[pick(2)]);
        // Both come online on a clean line until they agree.
        lossRate = 0;
        for (int round = 0; round < 3; ++round)
            for (Device& d : dev) {
                d.online = true;
                d.retries = 0;
                signIn(d);
            }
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
        for (const Device& d : dev) {
            if (!(d.s == srvState)) lost += " a device differs from the server";
            if (!d.ledger.writes().empty()) lost += " a device still waits for answers";
        }
        return lost;
    }

    void runMany(double loss, int defaultRuns) {
        const char* env = std::getenv("SYNC_SIM_RUNS");
        const char* one = std::getenv("SIM_SEED");
        const int runs = env ? std::atoi(env) : defaultRuns;
        const auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < runs; ++i) {
            const unsigned seed = 1000u + static_cast<unsigned>(i);
            if (one && seed != static_cast<unsigned>(std::atoi(one))) continue;
            ++fig.runs;
            const std::string lost = runOnce(seed, loss);
            if (!lost.empty()) {
                ++fig.failed;
                ADD_FAILURE() << "seed " << seed << ":" << lost;
                if (fig.failed > 50) break;
            }
        }
        const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        std::fprintf(stderr, "loss %.0f%%: runs %d, refused uploads %d, lost answers %d, merges %d, restores %d, failed %d, %.1f s\n",
                     loss * 100, fig.runs, fig.refusals, fig.lostAnswers, fig.merges, fig.restores, fig.failed, s);
    }
};

TEST_F(Simulation, TwoDevicesOfflineAndOnlineLoseNothing) { runMany(0, 40); }

// One request in ten is lost, half of them after the server applied it: uploads, coin and quiz
// reports and sign-ins alike.
TEST_F(Simulation, LostRequestsAndLostAnswersLoseNothing) { runMany(0.1, 40); }

}  // namespace

// SyncLedgerTest.cpp: the base and the writes whose answers were lost: which answer moves the
// base how, what a sign-in's word on the lost ones does, and the round trip through the store.
#include <gtest/gtest.h>

#include "sync/SyncLedger.h"

using Kind = SyncLedger::Write::Kind;
using sync_rules::Answer;

namespace {

// A ledger with ids w1, w2, ... and a base of 100 coins at time 1000.
class Ledger : public ::testing::Test {
protected:
    void SetUp() override {
        ledger.makeId = [this] { return "w" + std::to_string(++n); };
        ledger.setBase(1000, 100);
    }
    std::string upload(int64_t t, int coins) { return ledger.record(Kind::Upload, t, coins).id; }
    std::string report(int64_t t, int delta) { return ledger.record(Kind::Coins, t, delta).id; }
    std::vector<std::string> ids() const {
        std::vector<std::string> out;
        for (const auto& w : ledger.writes()) out.push_back(w.id);
        return out;
    }
    SyncLedger ledger;
    int n = 0;
};

TEST_F(Ledger, AnAnsweredUploadIsTheNewBaseAndTheHistoryFollowsTheServersTime) {
    struct Case {
        const char* what;
        int64_t replyLts;      // 0: the answer names no time
        int64_t lastChanged;   // the device's history when the answer comes
        int64_t baseLts, history;
    } cases[] = {
        {"nothing changed since, server kept the time", 0, 2000, 2000, 2000},
        {"nothing changed since, a clock behind", 5000, 2000, 5000, 5000},
        {"a later change, newer than the server's time", 1500, 2500, 1500, 2500},
        {"a later change, older than the server's time", 5000, 2500, 5000, 5001},
    };
    for (const Case& c : cases) {
        ledger = SyncLedger();
        SetUp();
        const std::string a = report(1900, 7);
        const std::string u = upload(2000, 107);
        const std::string b = report(2100, -3);
        EXPECT_EQ(ledger.answered(u, Answer::Applied, c.replyLts, c.lastChanged), c.history) << c.what;
        EXPECT_EQ(ledger.baseLts(), c.baseLts) << c.what;
        EXPECT_EQ(ledger.baseCoins(), 107) << c.what;
        // The report before the upload is inside it; its late answer changes nothing.
        EXPECT_EQ(ids(), std::vector<std::string>{b}) << c.what;
        ledger.answered(a, Answer::Applied, 0, c.history);
        EXPECT_EQ(ledger.baseCoins(), 107) << c.what;
    }
}

TEST_F(Ledger, ReportsMoveTheBalanceOnlyWhenApplied) {
    const std::string a = report(1100, 5), b = report(1200, -2), c = report(1300, 9);
    EXPECT_TRUE(ledger.inFlight());
    EXPECT_EQ(ledger.answered(a, Answer::Applied, 0, 1300), 1300);
    ledger.answered(b, Answer::Refused, 0, 1300);
    ledger.answered(c, Answer::Unknown, 0, 1300);
    EXPECT_EQ(ledger.baseCoins(), 105);
    EXPECT_EQ(ledger.baseLts(), 1000);  // others may have written meanwhile
    EXPECT_FALSE(ledger.inFlight());
    EXPECT_EQ(ledger.unanswered(), std::vector<std::string>{c});
    EXPECT_EQ(ledger.answered("never-sent", Answer::Applied, 0, 1300), 1300);
    EXPECT_EQ(ledger.baseCoins(), 105);
}

TEST_F(Ledger, ASignInSettlesTheLostWritesInTheOrderTheyWereSent) {
    // r1 arrived, u2 arrived, r3 did not, r4 arrived, u5 did not; r6 still on its way; r7 lost
    // after the sign-in was sent.
    const std::string r1 = report(1100, 5), u2 = upload(1200, 140), r3 = report(1300, 8), r4 = report(1400, -6),
                      u5 = upload(1500, 142), r6 = report(1600, 1), r7 = report(1700, 2);
    for (const std::string& id : {r1, u2, r3, r4, u5}) ledger.answered(id, Answer::Unknown, 0, 1700);
    const std::vector<std::string> asked = ledger.unanswered();
    ledger.answered(r7, Answer::Unknown, 0, 1700);
    const int64_t history = ledger.resolve(asked, {{r1, 1100}, {u2, 1250}, {r4, 1400}}, 1700);
    // The base is u2's upload plus r4; r1 is inside u2; r3 and u5 never arrived.
    EXPECT_EQ(ledger.baseLts(), 1250);
    EXPECT_EQ(ledger.baseCoins(), 134);
    EXPECT_EQ(history, 1700);
    EXPECT_EQ(ids(), (std::vector<std::string>{r6, r7}));
    EXPECT_TRUE(ledger.inFlight());
    EXPECT_EQ(ledger.unanswered(), std::vector<std::string>{r7});
}

TEST_F(Ledger, AnUploadWhoseAnswerWasLostAndThatNothingFollowedLeavesTheHistoryAtTheBase) {
    const std::string u = upload(2000, 120);
    ledger.answered(u, Answer::Unknown, 0, 2000);
    EXPECT_EQ(ledger.resolve({u}, {{u, 2600}}, 2000), 2600);
    EXPECT_EQ(ledger.baseLts(), 2600);
    EXPECT_EQ(ledger.baseCoins(), 120);
    // Not arrived: the base stays where it was.
    const std::string v = upload(2700, 150);
    ledger.answered(v, Answer::Unknown, 0, 2700);
    EXPECT_EQ(ledger.resolve({v}, {}, 2700), 2700);
    EXPECT_EQ(ledger.baseLts(), 2600);
    EXPECT_TRUE(ledger.writes().empty());
}

TEST_F(Ledger, WritesSurviveTheProgramAsUnansweredAndTheNewestAreAskedWithinTheLimit) {
    const std::string u = upload(1100, 50), r = report(1200, -4);
    SyncLedger again;
    again.loadWrites(ledger.saveWrites());
    ASSERT_EQ(again.writes().size(), 2u);
    EXPECT_EQ(again.writes()[0].kind, Kind::Upload);
    EXPECT_EQ(again.writes()[0].value, 50);
    EXPECT_EQ(again.writes()[1].tstmp, 1200);
    EXPECT_EQ(again.writes()[1].value, -4);
    EXPECT_FALSE(again.inFlight());  // on their way when the program ended: answers lost
    EXPECT_EQ(again.unanswered(), (std::vector<std::string>{u, r}));

    for (const char* text : {"", "garbage", "{}", R"([{"k":"x","id":"a","t":1,"v":1}])",
                             R"([{"k":"c","id":"bad id","t":1,"v":1}])", R"([{"k":"c","id":"a","t":"1","v":1}])"}) {
        again.loadWrites(text);
        EXPECT_TRUE(again.writes().empty()) << text;
    }

    for (int i = 0; i < 70; ++i) ledger.answered(report(2000 + i, 1), Answer::Unknown, 0, 0);
    ledger.answered(u, Answer::Unknown, 0, 0);
    ledger.answered(r, Answer::Unknown, 0, 0);
    const auto asked = ledger.unanswered();
    ASSERT_EQ(asked.size(), SyncLedger::kMaxAsked);
    EXPECT_EQ(asked.back(), "w72");
}

}  // namespace

// SyncRulesTest.cpp: the cloud save's plain rules: form bodies read back by the server's own
// decoder, the sign-in decision, reply checks, records and the merge.
#include <gtest/gtest.h>

#include "server/core/FormCodec.h"
#include "sync/SyncRules.h"

using namespace sync_rules;

namespace {

// Each value goes through formBody and back through srv::parseForm, so the client's escaping is
// held to the decoder the server uses. The awkward value is a token like "x&action=usecoins": with
// a bare '&' it would be cut short and its tail read as another action.
TEST(SyncForm, ValuesWithReservedCharactersReachTheServerUnchanged) {
    const std::vector<std::string> values = {"a+b", "x&action=usecoins", "100%", "k=v", "+&%= ", "{\"cats\":{}}",
                                             "", "plain-._~"};
    for (const std::string& v : values) {
        const std::string body = formBody({{"action", "initmobile"}, {"uid", "u"}, {"atkn", v}});
        auto form = srv::parseForm(body);
        ASSERT_TRUE(form) << body;
        EXPECT_EQ((*form)["atkn"], v) << body;
        // Guards the field ahead of the token: an unescaped '&' in the value could replace the
        // action, while one that made a new field would show in the count of three.
        EXPECT_EQ((*form)["action"], "initmobile") << body;
        EXPECT_EQ(form->size(), 3u) << body;
    }
    // Fields keep the order they were given in, and a space travels as %20 rather than '+'.
    EXPECT_EQ(formBody({{"a", "1"}, {"b", "x y"}}), "a=1&b=x%20y");
}

TEST(SyncForm, CoinReportsAndRisingTimestamps) {
    struct Case {
        // The sign of the change goes into the action name and its size into the count, so the
        // count is never negative. INT32_MIN has no positive int counterpart, which is why the
        // count is wider: 2147483648. Zero falls on the "usecoins" side with a count of 0.
        int delta;
        const char* action;
        long long count;
    } cases[] = {{5, "addcoins", 5}, {1, "addcoins", 1}, {0, "usecoins", 0}, {-5, "usecoins", 5},
                 {INT32_MIN, "usecoins", 2147483648LL}};
    for (const Case& c : cases) {
        auto [action, count] = coinReport(c.delta);
        EXPECT_EQ(action, c.action) << c.delta;
        EXPECT_EQ(count, c.count) << c.delta;
    }
    // A clock an hour behind still moves the save forwards.
    EXPECT_EQ(nextChangeTime(1000, 0), 1000);
    // When the clock reads 1000 but the last change was at 5000, the new time is one past the last
    // change, 5001. Times that did not rise would hide the change from decideOnInit, which
    // compares them.
    EXPECT_EQ(nextChangeTime(1000, 5000), 5001);
    EXPECT_EQ(nextChangeTime(5000 - 3600000, 5000), 5001);
    // The delay doubles from 2 with each retry and stops at 60; without the cap, retry 20 would
    // give 2 * 2^20 = 2097152.
    EXPECT_EQ(retryDelay(0), 2);
    EXPECT_EQ(retryDelay(1), 4);
    EXPECT_EQ(retryDelay(20), 60);
}

TEST(SyncDecision, ByHistoryBaseAndServerTime) {
    // With a base of 0 there is nothing to measure changes from, so history and server time are
    // compared directly, and a tie uploads. With a base, history above it means this device
    // changed and lts above it means another did. Both together merge, even when the local time is
    // the newer one, as in 950 against 900.
    struct Case {
        int64_t history, base, lts;
        InitAction want;
    } cases[] = {
        {0, 0, 0, InitAction::UploadFresh},   // fresh install, empty account
        {0, 0, 900, InitAction::OfferChoice}, // fresh install, account with progress
        {500, 0, 900, InitAction::Restore},   // older install: timestamps alone
        {900, 0, 500, InitAction::Upload},
        {900, 0, 900, InitAction::Upload},
        {700, 700, 700, InitAction::Upload},  // nobody moved
        {800, 700, 700, InitAction::Upload},  // only this device
        {700, 700, 900, InitAction::Restore}, // only the other device
        {800, 700, 900, InitAction::Merge},   // both
        {950, 700, 900, InitAction::Merge},
    };
    for (const Case& c : cases)
        EXPECT_EQ(decideOnInit(c.history, c.base, c.lts), c.want) << c.history << " " << c.base << " " << c.lts;
    // History belongs to its account.
    EXPECT_EQ(historyFor("", "alice", 77), 77);
    EXPECT_EQ(historyFor("alice", "alice", 77), 77);
    // Alice's time counts as 0 for bob, so decideOnInit treats the device as fresh for him instead
    // of weighing her history against his save.
    EXPECT_EQ(historyFor("alice", "bob", 77), 0);
}

TEST(SyncReply, ChecksEveryMemberBeforeUse) {
    const std::string ok = R"({"sxs":1,"data":{"stkn":"t","lts":12,"coins":40,
        "cats":{"80s":{"li":2,"lo":[3,1,2,4,5,6,7,8,9,10],"ld":{"a":[1,4],"d":[2],"tw":6}},"food":{"li":10}},
        "dqz":{"20240105":1,"20240106":0},"wids":{"a1":13,"b-2":9}}})";
    auto r = readInitReply(ok);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->stkn, "t");
    EXPECT_EQ(r->lts, 12);
    EXPECT_EQ(r->state.coins, 40);
    // Level orders count from 1 in the reply and from 0 in memory, so 3,1,2 is read as 2,0,1.
    EXPECT_EQ(r->state.cats["80s"].lo, (std::vector<int>{2, 0, 1, 3, 4, 5, 6, 7, 8, 9}));
    EXPECT_EQ(r->state.cats["80s"].a, (std::vector<int>{1, 4}));
    EXPECT_EQ(r->state.cats["80s"].tw, 6);
    // A category may leave out "lo" and "ld"; "li" alone is enough.
    EXPECT_EQ(r->state.cats["food"].li, 10);
    EXPECT_EQ(r->state.dqz["20240106"], 0);
    // These ids and times are what SyncLedger::resolve takes to settle the writes whose answers
    // were lost.
    EXPECT_EQ(r->arrived, (std::map<std::string, int64_t>{{"a1", 13}, {"b-2", 9}}));

    // One bad member refuses the whole reply, so a half-read state can't replace a save. "li" must
    // lie in 0 to 10, a solved word may not be listed twice, quiz days must be real dates (month
    // 13 fails) with value 0 or 1, and a write's time must be above 0. A bad "lo" is treated more
    // mildly, as the record tests show.
    const char* refused[] = {
        "", "not json", "[1]", R"({"sxs":0,"data":{"stkn":"t"}})", R"({"data":{"stkn":"t"}})",
        R"({"sxs":"1","data":{"stkn":"t"}})", R"({"sxs":1})", R"({"sxs":1,"data":{}})",
        R"({"sxs":1,"data":{"stkn":""}})", R"({"sxs":1,"data":{"stkn":5}})",
        R"({"sxs":1,"data":{"stkn":"t","lts":"12"}})", R"({"sxs":1,"data":{"stkn":"t","lts":-1}})",
        R"({"sxs":1,"data":{"stkn":"t","coins":-3}})", R"({"sxs":1,"data":{"stkn":"t","coins":1.5}})",
        R"({"sxs":1,"data":{"stkn":"t","cats":[]}})", R"({"sxs":1,"data":{"stkn":"t","cats":{"a":{"li":11}}}})",
        R"({"sxs":1,"data":{"stkn":"t","cats":{"a":{"li":-1}}}})", R"({"sxs":1,"data":{"stkn":"t","cats":{"a":{"li":"2"}}}})",
        R"({"sxs":1,"data":{"stkn":"t","cats":{"a":{"ld":{"a":[1,1]}}}}})",
        R"({"sxs":1,"data":{"stkn":"t","cats":{"a":{"ld":{"d":["x"]}}}}})",
        R"({"sxs":1,"data":{"stkn":"t","cats":{"a":{"ld":[]}}}})", R"({"sxs":1,"data":{"stkn":"t","cats":{"a":3}}})",
        R"({"sxs":1,"data":{"stkn":"t","dqz":{"2024010":1}}})", R"({"sxs":1,"data":{"stkn":"t","dqz":{"20241301":1}}})",
        R"({"sxs":1,"data":{"stkn":"t","dqz":{"20240101":2}}})", R"({"sxs":1,"data":{"stkn":"t","dqz":[]}})",
        R"({"sxs":1,"data":{"stkn":"t","wids":[]}})", R"({"sxs":1,"data":{"stkn":"t","wids":{"a":"1"}}})",
        R"({"sxs":1,"data":{"stkn":"t","wids":{"a b":1}}})", R"({"sxs":1,"data":{"stkn":"t","wids":{"a":0}}})",
    };
    for (const char* body : refused) EXPECT_FALSE(readInitReply(body)) << body;
    // Deep nesting is read without recursion and refused.
    EXPECT_FALSE(readInitReply(std::string(100000, '[')));
}

// Only a readable "sxs" says whether a write arrived; anything else leaves it unknown.
TEST(SyncReply, WhatAnAnswerSaysOfItsWrite) {
    struct Case {
        bool transported;
        const char* body;
        Answer want;
        int64_t lts;
    } cases[] = {
        {true, R"({"sxs":1})", Answer::Applied, 0},
        {true, R"({"sxs":1,"lts":1700000000123})", Answer::Applied, 1700000000123},
        {true, R"({"sxs":0})", Answer::Refused, 0},
        {true, R"({"sxs":2,"lts":5})", Answer::Refused, 5},
        {true, R"({"sxs":"1"})", Answer::Unknown, 0},
        {true, R"({"lts":5})", Answer::Unknown, 5},
        {true, "<html>gateway timeout</html>", Answer::Unknown, 0},
        {true, "", Answer::Unknown, 0},
        {true, R"({"sxs":1,"lts":-4})", Answer::Applied, 0},
        {false, R"({"sxs":1})", Answer::Unknown, 0},
    };
    // The verdict and the time are read independently: a body with "lts" but no "sxs" is Unknown
    // and still yields 5. A negative time reads as 0, which the ledger takes as no time named.
    // When transport failed, even a body saying "sxs":1 counts as Unknown.
    for (const Case& c : cases) {
        EXPECT_EQ(readAnswer(c.transported, c.body), c.want) << c.body;
        EXPECT_EQ(answerLts(c.body), c.lts) << c.body;
    }
    EXPECT_TRUE(isWriteId("0f3a-B_9"));
    EXPECT_TRUE(isWriteId(std::string(40, 'a')));
    EXPECT_FALSE(isWriteId(std::string(41, 'a')));
    EXPECT_FALSE(isWriteId(""));
    // The comma is barred because joinIds uses it, unescaped, as the separator between ids.
    EXPECT_FALSE(isWriteId("a,b"));
    EXPECT_EQ(joinIds({"a", "b", "c"}), "a,b,c");
    EXPECT_EQ(joinIds({}), "");
}

TEST(SyncRecords, LevelOrdersThatAreNoPermutationKeepTheLocalOrder) {
    // In turn: too short, 1 twice and 10 missing, counted from 0 instead of 1, and a string among
    // the numbers.
    const char* orders[] = {R"({"li":1,"lo":[1,2,3]})", R"({"li":1,"lo":[1,1,2,3,4,5,6,7,8,9]})",
                            R"({"li":1,"lo":[0,1,2,3,4,5,6,7,8,9]})", R"({"li":1,"lo":[1,2,3,4,5,6,7,8,9,"10"]})"};
    for (const char* text : orders) {
        rapidjson::Document d;
        d.Parse(text);
        auto r = readRecord(d);
        ASSERT_TRUE(r) << text;
        // An empty lo marks the order as unusable while the rest of the record, here li, is still
        // taken.
        EXPECT_TRUE(r->lo.empty()) << text;
        EXPECT_EQ(r->li, 1);
    }
    // Round trip, and a finished category travels as {"li":10} alone.
    CategoryRecord rec{3, {9, 8, 7, 6, 5, 4, 3, 2, 1, 0}, {1, 2}, {5}, 7};
    rapidjson::Document d;
    // With the last argument true, tw must survive the trip as well; the upload without quizzes
    // further down leaves it out.
    writeRecord(rec, d, d.GetAllocator(), true);
    auto back = readRecord(d);
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, rec);
    SaveState s;
    s.coins = 9;
    s.cats["a"] = CategoryRecord{10, {}, {1}, {}, -1};
    s.cats["b"] = CategoryRecord{0, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}, {}, {}, 4};
    s.dqz["20240101"] = 1;
    EXPECT_EQ(writeProps(s, false),
              R"({"coins":9,"cats":{"a":{"li":10},"b":{"lo":[1,2,3,4,5,6,7,8,9,10],"li":0,"ld":{"a":[],"d":[]}}}})");
    // The flag adds the quizzes as the last member, so the compared tail includes the brace that
    // closes the whole object.
    EXPECT_EQ(writeProps(s, true).substr(writeProps(s, true).find("\"dqz\"")), R"("dqz":{"20240101":1}})");
}

TEST(SyncRecords, SolvedFlagsAndQuizValues) {
    // Each flag is looked up by number in the list for its direction. The fourth word is 1 down: 1
    // is solved across, but d holds only 2, so it stays false.
    CategoryRecord r{0, {}, {1, 3}, {2}, -1};
    // Words in file order: 1 across, 2 down, 3 across, 1 down (numbers repeat across/down).
    EXPECT_EQ(solvedFlags({1, 2, 3, 1}, {true, false, true, false}, r), (std::vector<bool>{true, true, true, false}));
    // The server's value is the local status less one, so local 0 becomes -1. On the way back, a
    // value the server should not hold, such as 7, also gives -1.
    EXPECT_EQ(serverQuizValue(0), -1);
    EXPECT_EQ(serverQuizValue(1), 0);
    EXPECT_EQ(serverQuizValue(2), 1);
    EXPECT_EQ(localQuizStatus(1), 2);
    EXPECT_EQ(localQuizStatus(0), 1);
    EXPECT_EQ(localQuizStatus(7), -1);
}

TEST(SyncMerge, NeitherSideLosesWordsCoinsOrUnlocks) {
    // The two orders differ only in their first two places, so at level 0 the sides are playing
    // different files, 0 and 1.
    const std::vector<int> order{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}, other{1, 0, 2, 3, 4, 5, 6, 7, 8, 9};
    struct Case {
        CategoryRecord local, server, want;
    } cases[] = {
        // Same level of the same file: the words are joined.
        {{2, order, {1}, {2}, -1}, {2, order, {3}, {2}, -1}, {2, order, {3, 1}, {2}, -1}},
        // The further level wins.
        {{3, order, {}, {}, -1}, {2, order, {1, 2, 3}, {4}, -1}, {3, order, {}, {}, -1}},
        {{2, order, {1}, {}, -1}, {10, {}, {}, {}, -1}, {10, {}, {}, {}, -1}},
        // Different files at the same place: the side further in its level.
        {{0, order, {1, 2}, {}, -1}, {0, other, {1}, {}, -1}, {0, order, {1, 2}, {}, -1}},
        {{0, order, {1}, {}, -1}, {0, other, {1}, {4}, -1}, {0, other, {1}, {4}, -1}},
    };
    // The lists are compared in order: joined words start with the server's and the missing local
    // ones follow, giving {3, 1}, and a word both sides solved appears once. For different files
    // the words are not joined, since equal numbers would mean different words; the last case
    // keeps the server's two words over the local one.
    for (const Case& c : cases) EXPECT_EQ(mergeRecord(c.local, c.server), c.want);

    SaveState local, server;
    local.coins = 130;  // +30 here since the base of 100
    server.coins = 90;  // -10 on the other device
    local.cats["a"] = {1, order, {}, {}, -1};
    server.cats["b"] = {0, order, {1}, {}, -1};
    local.dqz = {{"20240101", 0}, {"20240102", 1}};
    server.dqz = {{"20240101", 1}, {"20240103", 0}};
    // Both sides' changes since the base are added to it: 100 + 30 - 10 = 120. Taking either
    // balance alone would drop the other device's change.
    SaveState m = merge(local, server, 100);
    EXPECT_EQ(m.coins, 120);
    EXPECT_EQ(m.cats.size(), 2u);
    // Days from both sides are kept, and where both have one the higher value wins: 20240101 is 0
    // here and 1 there, so 1.
    EXPECT_EQ(m.dqz, (std::map<std::string, int>{{"20240101", 1}, {"20240102", 1}, {"20240103", 0}}));
    // Here the sum is 0 + 0 - 50 = -50, which is raised to 0.
    EXPECT_EQ(merge(SaveState{}, SaveState{}, 50).coins, 0);  // never below zero
}

}  // namespace

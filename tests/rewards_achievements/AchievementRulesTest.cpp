// AchievementRulesTest.cpp: the achievement rules without a scene: thresholds, the streak of
// days, solve times, stored pending ids, the catalogue's order and keys, counts and layout.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/services/Plist.h"
#include "rewards/AchievementRules.h"

namespace r = achievement_rules;
using Ids = std::vector<std::string>;

// Each threshold is a strict comparison: the value just at it unlocks nothing new.
TEST(AchievementRules, ThresholdTables) {
    // A row's want holds all the ids reached so far, not just the newest. At 50 levels that is
    // solve_10_levels, solve_20_levels and solve_50_levels. Reaching a limit is enough: 10 levels
    // unlock the first id, 9 do not.
    struct Case {
        const char* what;
        // The rows take the address of what the accessors return, so these must go on returning
        // references to tables that outlive the loop. Returning by value would not compile here.
        const std::vector<r::Threshold>* table;
        long long value;
        Ids want;
    } cases[] = {
        {"levels 9", &r::levelThresholds(), 9, {}},
        {"levels 10", &r::levelThresholds(), 10, {"solve_10_levels"}},
        {"levels 19", &r::levelThresholds(), 19, {"solve_10_levels"}},
        {"levels 50", &r::levelThresholds(), 50, {"solve_10_levels", "solve_20_levels", "solve_50_levels"}},
        {"levels 149", &r::levelThresholds(), 149,
         {"solve_10_levels", "solve_20_levels", "solve_50_levels", "solve_100_levels"}},
        {"levels 200", &r::levelThresholds(), 200,
         {"solve_10_levels", "solve_20_levels", "solve_50_levels", "solve_100_levels", "solve_150_levels", "solve_200_levels"}},
        {"categories 0", &r::categoryThresholds(), 0, {}},
        {"categories 1", &r::categoryThresholds(), 1, {"unlock_1_category"}},
        {"categories 5", &r::categoryThresholds(), 5, {"unlock_1_category", "unlock_5_categories"}},
        {"categories 9", &r::categoryThresholds(), 9, {"unlock_1_category", "unlock_5_categories"}},
        {"categories 10", &r::categoryThresholds(), 10, {"unlock_1_category", "unlock_5_categories", "unlock_10_categories"}},
        {"days 6", &r::dayThresholds(), 6, {}},
        {"days 7", &r::dayThresholds(), 7, {"play_7_consecutive_days"}},
        {"days 13", &r::dayThresholds(), 13, {"play_7_consecutive_days"}},
        {"days 14", &r::dayThresholds(), 14, {"play_7_consecutive_days", "play_14_consecutive_days"}},
        {"daily 0", &r::dailyThresholds(), 0, {}},
        {"daily 1", &r::dailyThresholds(), 1, {"solve_1_daily_crossword"}},
        {"daily 7", &r::dailyThresholds(), 7, {"solve_1_daily_crossword", "solve_7_daily_crosswords"}},
        {"daily 14", &r::dailyThresholds(), 14,
         {"solve_1_daily_crossword", "solve_7_daily_crosswords", "solve_14_daily_crosswords"}},
        {"spent 999", &r::spentThresholds(), 999, {}},
        {"spent 1000", &r::spentThresholds(), 1000, {"spend_1000_coins"}},
        {"spent 2499", &r::spentThresholds(), 2499, {"spend_1000_coins"}},
        {"spent 2500", &r::spentThresholds(), 2500, {"spend_1000_coins", "spend_2500_coins"}},
        {"spent 5000", &r::spentThresholds(), 5000, {"spend_1000_coins", "spend_2500_coins", "spend_5000_coins"}},
        {"no hints 0", &r::noHintThresholds(), 0, {}},
        {"no hints 1", &r::noHintThresholds(), 1, {"solve_level_without_hints"}},
        {"no hints 4", &r::noHintThresholds(), 4, {"solve_level_without_hints"}},
        {"no hints 5", &r::noHintThresholds(), 5, {"solve_level_without_hints", "solve_5_levels_without_hints"}},
        {"negative", &r::spentThresholds(), -5, {}},
    };
    // The vectors are compared element by element, so met() must also return the ids from the
    // lowest limit up. A value below the first limit, even -5, gives an empty list.
    for (const Case& c : cases) EXPECT_EQ(r::met(*c.table, c.value), c.want) << c.what;
}

// The ids named in these tests add up to the 28: 6 for levels, 3 for categories, 2 for days, 3 for
// daily crosswords, 3 for coins, 2 for no hints, 4 solve times, solve_level_with_hints and 4
// social ones.
TEST(AchievementRules, EvaluatedIdsAreTheTwentyEight) {
    const Ids& ids = r::evaluatedIds();
    EXPECT_EQ(ids.size(), 28u);
    for (const char* id : {"solve_level_in_90_sec", "solve_level_with_hints", "tweet", "share_fb", "like_fb", "follow_twitter"})
        EXPECT_NE(std::find(ids.begin(), ids.end(), id), ids.end()) << id;
    // A counted id has a number to work towards, so readCatalogue asks for its progress-base. A
    // solve time or a social action is met in one go and has none.
    EXPECT_TRUE(r::isCounted("spend_5000_coins"));
    EXPECT_FALSE(r::isCounted("solve_level_in_8_min"));
    EXPECT_FALSE(r::isCounted("like_fb"));
}

// A day is 24 hours since the last counted start: 23 h changes nothing, 30 h adds one, 50 h
// restarts at 1, and a clock set back by an hour counts as less than a day.
TEST(AchievementRules, StreakOfDays) {
    const int64_t t0 = 1'800'000'000;
    const int64_t h = 3600;
    struct Case {
        const char* what;
        // Zero means no start has been counted yet, so the first start begins at 1 day whatever
        // the clock says.
        int64_t last;
        int days;
        int64_t now;
        // The base time moves only when a start counts. After 23 h it stays at t0, so a start at
        // 30 h is still measured from t0 and adds a day.
        int64_t wantLast;
        int wantDays;
        // The two flags part on the first counted start, which has a new state to store but no
        // earlier day whose video count should be reset.
        bool changed, resetVideos;
    } cases[] = {
        {"first counted start", 0, 0, t0, t0, 1, true, false},
        {"23 h later", t0, 3, t0 + 23 * h, t0, 3, false, false},
        {"30 h later", t0, 3, t0 + 30 * h, t0 + 30 * h, 4, true, true},
        {"50 h later", t0, 3, t0 + 50 * h, t0 + 50 * h, 1, true, true},
        {"1 h before (clock set back)", t0, 3, t0 - h, t0, 3, false, false},
        {"exactly 24 h", t0, 6, t0 + r::kDay, t0 + r::kDay, 7, true, true},
        {"last second of the second day", t0, 6, t0 + 2 * r::kDay - 1, t0 + 2 * r::kDay - 1, 7, true, true},
        {"48 h", t0, 6, t0 + 2 * r::kDay, t0 + 2 * r::kDay, 1, true, true},
        {"a second short of a day", t0, 6, t0 + r::kDay - 1, t0, 6, false, false},
    };
    for (const Case& c : cases) {
        // With kDay at 86400 s, 30 h is 108000 s, at least one day and less than two, so 3 becomes
        // 4. 50 h is 180000 s, past 172800, so the streak restarts at 1. Exactly 24 h adds a day,
        // exactly 48 h restarts.
        const r::Streak s = r::nextStreak(c.last, c.days, c.now);
        EXPECT_EQ(s.last, c.wantLast) << c.what;
        EXPECT_EQ(s.days, c.wantDays) << c.what;
        EXPECT_EQ(s.changed, c.changed) << c.what;
        EXPECT_EQ(s.resetVideos, c.resetVideos) << c.what;
    }
}

TEST(AchievementRules, SolveTimes) {
    const int64_t t0 = 1'800'000'000;
    // From the easiest limit to the hardest, so any result is a run from the front of this list.
    const Ids all = {"solve_level_in_8_min", "solve_level_in_4_min", "solve_level_in_3_min", "solve_level_in_90_sec"};
    struct Case {
        const char* what;
        // A start of 0 stands for a level that was never opened and unlocks nothing. A negative
        // difference unlocks nothing either, while a difference of 0 s unlocks all four.
        int64_t start, now;
        // The time must be below the limit: 89 s gives all four, 90 s loses solve_level_in_90_sec
        // and leaves 3, and 480 s leaves none.
        size_t unlocked;  // how many of `all`, from the first
    } cases[] = {
        {"89 s", t0, t0 + 89, 4},    {"90 s", t0, t0 + 90, 3},   {"179 s", t0, t0 + 179, 3},
        {"180 s", t0, t0 + 180, 2},  {"239 s", t0, t0 + 239, 2}, {"240 s", t0, t0 + 240, 1},
        {"479 s", t0, t0 + 479, 1},  {"480 s", t0, t0 + 480, 0}, {"0 s", t0, t0, 4},
        {"negative (clock set back)", t0, t0 - 5, 0},            {"never opened", 0, t0 + 10, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(r::solveTimeUnlocks(c.start, c.now), Ids(all.begin(), all.begin() + long(c.unlocked))) << c.what;
}

// Pending ids are written as ids; stored "order" numbers of older saves still read back.
TEST(AchievementRules, PendingEncodeAndRestore) {
    // Stands in for the catalogue in its order. Stored numbers are positions in it counted from 1,
    // so 3 is tweet and 1 is solve_10_levels.
    const Ids sorted = {"solve_10_levels", "solve_20_levels", "tweet", "like_fb"};
    // The ids are written in the order given, which is the order of unlocking, not that of the
    // catalogue.
    EXPECT_EQ(r::encodePending({"tweet", "solve_10_levels"}), R"({"ids":["tweet","solve_10_levels"]})");
    EXPECT_EQ(r::encodePending({}), R"({"ids":[]})");
    struct Case {
        const char* what;
        // Bad elements are dropped one by one and the good ones around them stay: in
        // [0,5,-1,2,99999999999] only 2 fits the four positions. Text that is not an object with
        // an "ids" array gives an empty list. The deeply nested row must return too, without
        // running out of stack.
        std::string text;
        Ids want;
    } cases[] = {
        {"ids", R"({"ids":["tweet","solve_10_levels"]})", {"tweet", "solve_10_levels"}},
        {"orders", R"({"ids":[3,1]})", {"tweet", "solve_10_levels"}},
        {"duplicates", R"({"ids":[1,1,"solve_10_levels",3,"tweet"]})", {"solve_10_levels", "tweet"}},
        {"out of range", R"({"ids":[0,5,-1,2,99999999999]})", {"solve_20_levels"}},
        {"unknown id", R"({"ids":["nope","like_fb"]})", {"like_fb"}},
        {"other values", R"({"ids":[1.5,null,true,{"a":1},[2],4]})", {"like_fb"}},
        {"empty", "", {}},
        {"not json", "{ids:", {}},
        {"not an object", "[1,2]", {}},
        {"ids not an array", R"({"ids":1})", {}},
        {"deep nesting", std::string(100000, '[') + std::string(100000, ']'), {}},
    };
    // A number and an id naming the same achievement are duplicates.
    // [1,1,"solve_10_levels",3,"tweet"] gives two ids, each at the place of its first appearance.
    for (const Case& c : cases) EXPECT_EQ(r::decodePending(c.text, sorted), c.want) << c.what;
    // A round trip keeps the unlock order.
    const Ids order = {"like_fb", "solve_20_levels", "tweet"};
    // This order differs from that in sorted, so a decoder that sorted its result would fail here.
    EXPECT_EQ(r::decodePending(r::encodePending(order), sorted), order);
}

namespace {
// Builds one catalogue entry. A null string or a negative number leaves that key out, which is how
// the rows below make incomplete entries; a reward of 0 would still be written.
eng::PlistValue entry(int order, const char* name, const char* desc, int reward, int base = -1) {
    eng::PlistValue d = eng::PlistValue::makeDict();
    if (order >= 0) d.dict()["order"] = eng::PlistValue::makeInteger(order);
    if (name) d.dict()["name"] = eng::PlistValue::makeString(name);
    if (desc) d.dict()["description"] = eng::PlistValue::makeString(desc);
    if (reward >= 0) d.dict()["reward"] = eng::PlistValue::makeInteger(reward);
    if (base >= 0) d.dict()["progress-base"] = eng::PlistValue::makeInteger(base);
    return d;
}
}  // namespace

TEST(AchievementRules, CatalogueOrderAndMissingKeys) {
    // Ten entries go in, five usable and five not. One bad entry must cost only itself, not the
    // whole catalogue.
    eng::PlistValue root = eng::PlistValue::makeDict();
    auto& d = root.dict();
    d["tweet"] = entry(3, "Tweet", "Post a tweet", 20);
    d["solve_10_levels"] = entry(1, "Ten", "Solve 10 levels", 50, 10);
    d["like_fb"] = entry(2, "Like", "Like us", 20);
    d["follow_twitter"] = entry(2, "Follow", "Follow us", 20);          // same order as like_fb
    d["solve_20_levels"] = entry(4, "Twenty", "Solve 20 levels", 75);   // counted, no target
    d["share_fb"] = entry(5, "Share", nullptr, 20);                     // no description
    d["solve_level_in_8_min"] = entry(-1, "Eight", "Fast", 10);         // no order
    d["solve_level_in_4_min"] = entry(6, "Four", "Faster", -1);         // no reward
    d["solve_level_in_3_min"] = entry(7, "Three", "Fastest", 30);       // uncounted, no target: fine
    d["broken"] = eng::PlistValue::makeString("not a dict");
    std::vector<std::string> skipped;
    // The second argument collects the ids left out and may be omitted, as in the last check of
    // this test.
    const std::vector<r::Entry> e = r::readCatalogue(root, &skipped);
    Ids ids;
    for (const r::Entry& x : e) ids.push_back(x.id);
    // Equal orders keep the dictionary's order (by id): follow_twitter before like_fb.
    EXPECT_EQ(ids, (Ids{"solve_10_levels", "follow_twitter", "like_fb", "tweet", "solve_level_in_3_min"}));
    // Sorted first, so the check does not depend on the order in which entries are reported.
    std::sort(skipped.begin(), skipped.end());
    EXPECT_EQ(skipped, (Ids{"broken", "share_fb", "solve_20_levels", "solve_level_in_4_min", "solve_level_in_8_min"}));
    EXPECT_EQ(e[0].progressBase, 10);
    EXPECT_EQ(e[0].reward, 50);
    // A default value is not a dictionary, so the catalogue comes back empty instead of failing.
    EXPECT_TRUE(r::readCatalogue(eng::PlistValue()).empty());
}

// Equal orders keep the order they came in, wherever they stand.
TEST(AchievementRules, SortKeepsEqualOrdersInPlace) {
    // The equal orders are scattered on purpose: b, c and f share order 2 and must come out in
    // that sequence although a, d and e stand between them. An unstable sort would not promise
    // this.
    std::vector<r::Entry> e = {{"b", 2}, {"c", 2}, {"a", 1}, {"d", 1}, {"e", 3}, {"f", 2}};
    r::sortByOrder(e);
    Ids ids;
    for (const r::Entry& x : e) ids.push_back(x.id + std::to_string(x.order));
    EXPECT_EQ(ids, (Ids{"a1", "d1", "b2", "c2", "f2", "e3"}));
}

TEST(AchievementRules, CountsAndPercent) {
    using C = r::CategoryState;
    struct Case {
        const char* what;
        std::vector<C> states;
        // When set, one unlocked category is taken off as the free one. Two unlocked give 1, and
        // none unlocked stays at 0 rather than going to -1.
        bool tutorial;
        int want;
    } cases[] = {
        {"none unlocked", {{"80s", true}, {"food", true}}, false, 0},
        {"two unlocked", {{"80s", false}, {"food", false}, {"sports", true}}, false, 2},
        {"social never counts", {{"social", false}, {"food", false}}, false, 1},
        {"opened early by an ad", {{"80s", false, true, 3}, {"food", false, true, -1}}, false, 1},
        {"the tutorial's free one", {{"80s", false}, {"food", false}}, true, 1},
        {"tutorial flag with nothing unlocked", {{"80s", true}}, true, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(r::unlockedCategoryCount(c.states, c.tutorial), c.want) << c.what;

    // Adds the levels of the categories to the daily crosswords: 10 + 10 + 3 + 0 = 23, and 14
    // categories of 10 with 10 daily ones make 150.
    EXPECT_EQ(r::solvedLevelCount({10, 10, 3}, 0), 23);
    EXPECT_EQ(r::solvedLevelCount({10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10}, 10), 150);
    // Negative stored values count as 0 and do not eat into the rest: 0 + 2 + 0 = 2.
    EXPECT_EQ(r::solvedLevelCount({-4, 2}, -1), 2);

    struct P {
        // The percentage is cut, not rounded: 2 of 3 is 66 and 1 of 28 is 3, so 100 appears only
        // when all are unlocked. A total of 0 gives 0, with no division by it.
        int unlocked, total, want;
    } pct[] = {{1, 3, 33}, {2, 3, 66}, {3, 3, 100}, {0, 28, 0}, {1, 28, 3}, {0, 0, 0}, {5, 0, 0}};
    for (const P& p : pct) EXPECT_EQ(r::completionPercent(p.unlocked, p.total), p.want) << p.unlocked << "/" << p.total;
}

TEST(AchievementRules, CoinPartsAndWrap) {
    // The reward is split into seven parts of reward / 7, and the last part also takes the
    // remainder. For 10 that is six parts of 1 and a last one of 1 + 3 = 4. Rewards below 7 land
    // wholly in the last part.
    EXPECT_EQ(r::coinParts(10), (std::vector<int>{1, 1, 1, 1, 1, 1, 4}));
    EXPECT_EQ(r::coinParts(50), (std::vector<int>{7, 7, 7, 7, 7, 7, 8}));
    EXPECT_EQ(r::coinParts(3), (std::vector<int>{0, 0, 0, 0, 0, 0, 3}));
    EXPECT_EQ(r::coinParts(0), (std::vector<int>(7, 0)));
    // Whatever the split, the parts must add up to the reward, or the coins shown would differ
    // from the coins paid.
    for (int reward : {1, 7, 13, 250, 1001}) {
        int sum = 0;
        for (int p : r::coinParts(reward)) sum += p;
        EXPECT_EQ(sum, reward);
    }
    // "Finish a level in less than" is 27 characters; with " three" it would be 33, over the 29
    // allowed, so the break replaces that space.
    EXPECT_EQ(r::wordWrap("Finish a level in less than three minutes", 29), "Finish a level in less than\nthree minutes");
    EXPECT_EQ(r::wordWrap("Solve 10 levels", 29), "Solve 10 levels");
    // A word longer than the limit is not cut but gets a line of its own, so a line can exceed the
    // width.
    EXPECT_EQ(r::wordWrap("Supercalifragilisticexpialidocious word", 10), "Supercalifragilisticexpialidocious\nword");
    EXPECT_EQ(r::wordWrap("", 29), "");
}

TEST(AchievementRules, SocialAndClaimByIdAndLayout) {
    for (const char* id : {"tweet", "share_fb", "like_fb", "follow_twitter"}) EXPECT_TRUE(r::isSocial(id)) << id;
    EXPECT_FALSE(r::isSocial("solve_level_with_hints"));
    // Only these two social ids have an action to claim. The other two are social as well but give
    // None, so isSocial alone does not tell whether there is something to open.
    EXPECT_EQ(r::claimAction("follow_twitter"), r::ClaimAction::Follow);
    EXPECT_EQ(r::claimAction("like_fb"), r::ClaimAction::Like);
    EXPECT_EQ(r::claimAction("tweet"), r::ClaimAction::None);
    EXPECT_EQ(r::claimAction("share_fb"), r::ClaimAction::None);

    const float g = r::iconGap(640);
    // The numbers fit four icons of 120 to a row with equal gaps at both edges and between them:
    // (640 - 4 * 120) / 5 = 32.
    EXPECT_FLOAT_EQ(g, 32);
    // Rows are rounded up, so a 29th icon starts an eighth row and no icons need no row.
    EXPECT_EQ(r::iconRows(28), 7);
    EXPECT_EQ(r::iconRows(29), 8);
    EXPECT_EQ(r::iconRows(0), 0);
    EXPECT_FLOAT_EQ(r::innerHeight(g, 7), 32 + 152 * 7 + 110 + 150 + 166);
    // Indexes start at 0 and run along a row first. The fourth icon is at 92 + 3 * 152 = 548, and
    // the fifth returns to x 92 one row lower. Here y falls from the top height of 1000.
    const r::Point first = r::iconCentre(0, g, 1000), fifth = r::iconCentre(4, g, 1000), fourth = r::iconCentre(3, g, 1000);
    EXPECT_FLOAT_EQ(first.x, 92);
    EXPECT_FLOAT_EQ(first.y, 1000 - 60 - 32);
    EXPECT_FLOAT_EQ(fourth.x, 548);
    EXPECT_FLOAT_EQ(fifth.x, 92);
    EXPECT_FLOAT_EQ(fifth.y, first.y - 152);
    EXPECT_FLOAT_EQ(r::panelShift(g), 182);
}

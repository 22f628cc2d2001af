// LevelOrderTest.cpp: the play order of a category: generation, the stored order, repairs.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "content/LevelOrderRules.h"
#include "tests/app/GameTestEnv.h"

using V = std::vector<int>;

TEST(MinStd, IsTheMinimalStandardGenerator) {
    // The 10000th value from seed 1 is the published check value of this generator.
    levelorder::MinStd g(1);
    uint32_t x = 0;
    for (int i = 0; i < 10000; ++i) x = g.next();
    EXPECT_EQ(x, 399268537u);
    levelorder::MinStd h(42);
    // 42 * 48271 = 2027382 stays below 2^31-1, so this draw shows the bare multiplier. The next
    // product, 97863756522, holds the modulus 45 times and leaves 1226992407, so the second draw
    // tests the reduction.
    EXPECT_EQ(h.next(), 2027382u);
    EXPECT_EQ(h.next(), 1226992407u);
}

// A multiplicative generator seeded with 0 would return 0 for ever, so a tick count that reduces
// to 0 has to become 1.
TEST(MinStd, SeedFromClockTicks) {
    EXPECT_EQ(levelorder::seedFromMicros(0), 1u);
    // Reducing the full 64-bit value would give 7, since 2^32 leaves 2 modulo 2^31-1; the expected
    // 5 shows that the cut to 32 bits comes first.
    EXPECT_EQ(levelorder::seedFromMicros((1ull << 32) + 5), 5u);    // low 32 bits only
    EXPECT_EQ(levelorder::seedFromMicros(2147483647ull), 1u);        // 0 mod 2^31-1 becomes 1
    EXPECT_EQ(levelorder::seedFromMicros(2147483648ull), 1u);
    EXPECT_EQ(levelorder::seedFromMicros(123456789ull), 123456789u);
}

TEST(LevelOrderRules, KnownSeedsGiveKnownOrders) {
    // Expected values computed independently; each group is shuffled by a generator restarted
    // from the same seed, so the two-element groups of both starts swap alike.
    struct Case {
        V start;
        uint32_t seed;
        V order;
    } cases[] = {
        {{0}, 1, {0, 1, 2, 5, 6, 4, 3, 7, 9, 8}},
        {{0}, 42, {0, 2, 1, 4, 6, 5, 3, 9, 8, 7}},
        {{0}, 123456789, {0, 2, 1, 4, 3, 5, 6, 9, 8, 7}},
        {{0, 1, 2, 3, 4}, 1, {0, 1, 2, 3, 4, 5, 6, 7, 9, 8}},
        {{0, 1, 2, 3, 4}, 42, {0, 1, 2, 3, 4, 6, 5, 9, 8, 7}},
    };
    // Seed 42 turns 1, 2 into 2, 1 after start {0}, and 5, 6 into 6, 5 after start {0, 1, 2, 3,
    // 4}. The last group comes out as 9, 8, 7 both times, because draws spent on earlier groups do
    // not carry over.
    for (auto& c : cases) EXPECT_EQ(levelorder::generate(c.start, c.seed), c.order) << "seed " << c.seed;
}

// Start {8, 3} shows that a start entry cannot jump ahead of lower groups: 0 to 6 precede 8. In
// {0, 0, 11, -1, 2} the repeat and the two values outside 0 to 9 drop out, leaving 0, 2 in front.
TEST(LevelOrderRules, GenerateKeepsAPermutationWhateverTheStart) {
    struct Case {
        V start;
        V prefix;
    } cases[] = {
        {{}, {}},
        {{4}, {0, 1, 2, 4}},
        {{8, 3}, {0, 1, 2, 3, 4, 5, 6, 8}},
        {{0, 0, 11, -1, 2}, {0, 2}},
    };
    for (auto& c : cases) {
        V out = levelorder::generate(c.start, 7);
        EXPECT_TRUE(levelorder::isPermutation(out));
        EXPECT_TRUE(std::equal(c.prefix.begin(), c.prefix.end(), out.begin()));
    }
}

// A plain stable split into groups would turn 9 down to 0 into 0, 2, 1, 6, 5, 4, 3, 9, 8, 7. The
// expected repair instead places 0 to 6 in ascending order before the leading 9 and leaves 9, 8, 7
// as they stood. A leading 5 likewise gets 0, 1, 2 before it and stays ahead of 3 and 4.
TEST(LevelOrderRules, Repairs) {
    struct Case {
        V in, out;
    } cases[] = {
        {{5, 0, 1, 2, 3, 4, 6, 7, 8, 9}, {0, 1, 2, 5, 3, 4, 6, 7, 8, 9}},
        {{8, 0, 1, 2, 3, 4, 5, 6, 7, 9}, {0, 1, 2, 3, 4, 5, 6, 8, 7, 9}},
        {{9, 8, 7, 6, 5, 4, 3, 2, 1, 0}, {0, 1, 2, 3, 4, 5, 6, 9, 8, 7}},
        {{3, 4, 5, 6, 0, 1, 2, 9, 7, 8}, {0, 1, 2, 3, 4, 5, 6, 9, 7, 8}},
    };
    for (auto& c : cases) EXPECT_EQ(levelorder::fix(c.in), c.out);
}

class LevelOrderStore : public GameTest {};

// Compares groups as sets, so shuffling inside a group passes while a duplicate or a level from
// another group fails. Position 0 is left to the caller, and a from above 1 skips the group of
// levels 1 and 2.
static void expectGroups(const V& o, size_t from) {
    // The iterator ranges below need ten entries. A failed ASSERT leaves only this helper, not the
    // calling test.
    ASSERT_EQ(o.size(), 10u);
    std::set<int> a(o.begin() + 1, o.begin() + 3), b(o.begin() + 3, o.begin() + 7), c(o.begin() + 7, o.end());
    if (from <= 1) EXPECT_EQ(a, (std::set<int>{1, 2}));
    EXPECT_EQ(b, (std::set<int>{3, 4, 5, 6}));
    EXPECT_EQ(c, (std::set<int>{7, 8, 9}));
}

TEST_F(LevelOrderStore, FreshCategoryGetsStoredStableOrder) {
    auto* p = PuzzleHelper::getInstance();
    V o = p->getGeneratedRandLevelsOrder("movies");
    EXPECT_EQ(o[0], 0);
    expectGroups(o, 0);
    EXPECT_NE(store()->getStringForKey("generated_rand_levels_order_movies"), "");
    eng::Clock::getInstance().advanceWall(12.345);  // a new seed would give another order
    EXPECT_EQ(p->getGeneratedRandLevelsOrder("movies"), o);
}

TEST_F(LevelOrderStore, SeedComesFromTheWallClockMicroseconds) {
    // 1234.5 s is 1234500000 microseconds, which is below 2^31-1 and so becomes the seed
    // unchanged.
    eng::Clock::getInstance().setWallTime(1234.5);
    V o = PuzzleHelper::getInstance()->getGeneratedRandLevelsOrder("movies");
    EXPECT_EQ(o, levelorder::generate({0}, levelorder::seedFromMicros(1234500000ull)));
}

TEST_F(LevelOrderStore, PlayerAtLevelFourKeepsReachedLevels) {
    // With level 4 current, levels 0 to 4 have been reached, so only 5, 6 and 7, 8, 9 are left to
    // shuffle.
    store()->setIntegerForKey("category_80s_level", 4);
    V o = PuzzleHelper::getInstance()->getGeneratedRandLevelsOrder("80s");
    EXPECT_EQ(V(o.begin(), o.begin() + 5), (V{0, 1, 2, 3, 4}));
    EXPECT_EQ(std::set<int>(o.begin() + 5, o.begin() + 7), (std::set<int>{5, 6}));
    EXPECT_EQ(std::set<int>(o.begin() + 7, o.end()), (std::set<int>{7, 8, 9}));
}

TEST_F(LevelOrderStore, StoredOrderIsReturnedAsIs) {
    PuzzleHelper::getInstance()->setGeneratedRandLevelsOrder("80s", {0, 2, 1, 6, 5, 4, 3, 9, 8, 7});
    EXPECT_EQ(store()->getStringForKey("generated_rand_levels_order_80s"),
              R"({"levels_order":[0,2,1,6,5,4,3,9,8,7]})");
    EXPECT_EQ(PuzzleHelper::getInstance()->getGeneratedRandLevelsOrder("80s"), (V{0, 2, 1, 6, 5, 4, 3, 9, 8, 7}));
}

TEST_F(LevelOrderStore, DamagedStoredOrderIsRebuiltIntoAPermutation) {
    for (const char* bad : {R"({"levels_order":[0,0,0,0,0,0,0,0,0,0]})", R"({"levels_order":[0,1,2,3,4,5,6,7,8,42]})",
                            R"({"levels_order":[0,1,2]})", "not json", R"({"levels_order":"x"})"}) {
        store()->setStringForKey("generated_rand_levels_order_80s", bad);
        V o = PuzzleHelper::getInstance()->getGeneratedRandLevelsOrder("80s");
        EXPECT_TRUE(levelorder::isPermutation(o)) << bad;
    }
}

TEST_F(LevelOrderStore, CompletedCategoryWithoutOrderStillGetsTenLevels) {
    // 10 is one past the last level index, so counting reached levels from it must not bring an
    // eleventh entry into the order.
    store()->setIntegerForKey("category_80s_level", 10);
    EXPECT_TRUE(levelorder::isPermutation(PuzzleHelper::getInstance()->getGeneratedRandLevelsOrder("80s")));
}

TEST_F(LevelOrderStore, InitRepairsAnOrderStartingAboveTwoAndClearsTheLevel) {
    writeLevels("80s", tenLevels({}));
    auto* p = PuzzleHelper::getInstance();
    store()->setIntegerForKey("category_80s_level", 1);
    p->setGeneratedRandLevelsOrder("80s", {5, 0, 1, 2, 3, 4, 6, 7, 8, 9});
    p->setCategory("80s");
    // Records of the current level that the repair must drop.
    store()->setIntegerForKey("category_80s_level", 1);
    // The records are saved after this init and before the next one, so it is the second init,
    // with true, that has to repair the order and drop them.
    p->init("80s", false);
    p->saveProgress(1, {true, false}, {false, false});
    p->saveKeysState(3, "ABCDEFGHIJKLMNOP", V(16, 1), V(16, 2));
    ASSERT_TRUE(p->init("80s", true));
    EXPECT_EQ(p->getGeneratedRandLevelsOrder("80s"), (V{0, 1, 2, 5, 3, 4, 6, 7, 8, 9}));
    // Entry 1 of the stored order was file 0 and entry 1 of the repaired order is file 1, so
    // progress kept for level 1 would be applied to different words.
    EXPECT_EQ(p->getLevelFileIndex(), 1);
    EXPECT_FALSE(p->isProgressSaved(1));
    EXPECT_FALSE(p->iskeysStateSaved(3));
}

TEST_F(LevelOrderStore, InitWithCompletedCategoryLoadsNothing) {
    store()->setIntegerForKey("category_80s_level", 10);
    EXPECT_TRUE(PuzzleHelper::getInstance()->init("80s", true));  // no level file exists
    // A missing file makes init report an error, as MissingLevelFileReportsAndFails shows, so an
    // empty record means that no load was tried.
    EXPECT_TRUE(eng::MessageBox::recorded().empty());
    EXPECT_EQ(PuzzleHelper::getInstance()->getLevel(), 10);
}

TEST_F(LevelOrderStore, UnlockNextLevelFromNineCompletesAndKeepsIndex) {
    writeLevels("80s", tenLevels({}));
    auto* p = PuzzleHelper::getInstance();
    p->setGeneratedRandLevelsOrder("80s", {0, 2, 1, 6, 5, 4, 3, 9, 8, 7});
    store()->setIntegerForKey("category_80s_level", 9);
    ASSERT_TRUE(p->init("80s", true));
    // Entry 9 of the order is file 7. Level 10 has no entry, so the index has to stay at 7 after
    // the unlock.
    ASSERT_EQ(p->getLevelFileIndex(), 7);
    p->unlockNextLevel();
    EXPECT_EQ(p->getLevel(), 10);
    EXPECT_EQ(store()->getIntegerForKey("category_80s_level"), 10);
    EXPECT_EQ(p->getLevelFileIndex(), 7);
    EXPECT_TRUE(p->getShowAnimUnlocked());
    p->unlockNextLevel();  // nothing beyond complete
    EXPECT_EQ(store()->getIntegerForKey("category_80s_level"), 10);
}

TEST_F(LevelOrderStore, UnlockNextLevelMovesToTheNextFileAndClearsItsRecords) {
    writeLevels("80s", tenLevels({}));
    auto* p = PuzzleHelper::getInstance();
    p->setGeneratedRandLevelsOrder("80s", {0, 2, 1, 6, 5, 4, 3, 9, 8, 7});
    store()->setIntegerForKey("category_80s_level", 3);
    ASSERT_TRUE(p->init("80s", true));
    // Stale records of level 4 (from an older play through) must not survive the unlock.
    store()->setBoolForKey("category_80s_level_4_progress_saved", true);
    store()->setStringForKey("category_80s_level_4_progress_saved_data", R"({"solved_words":[1]})");
    store()->setBoolForKey("keys_state_80s_4_19", true);
    store()->setBoolForKey("keys_state_80s_4_20", true);
    p->unlockNextLevel();
    EXPECT_EQ(p->getLevel(), 4);
    // Entry 3 of the order is file 6 and entry 4 is file 5.
    EXPECT_EQ(p->getLevelFileIndex(), 5);
    EXPECT_FALSE(store()->hasKey("category_80s_level_4_progress_saved"));
    EXPECT_FALSE(store()->hasKey("category_80s_level_4_progress_saved_data"));
    EXPECT_FALSE(store()->hasKey("keys_state_80s_4_19"));
    EXPECT_TRUE(store()->hasKey("keys_state_80s_4_20"));  // only words 0 to 19
    EXPECT_FALSE(store()->hasPendingWrites());
}

TEST_F(LevelOrderStore, LevelStates) {
    store()->setIntegerForKey("category_80s_level", 3);
    auto* p = PuzzleHelper::getInstance();
    p->init("80s", false);
    EXPECT_EQ(p->getLevelSate(2), 0);
    EXPECT_EQ(p->getLevelSate(3), 1);
    EXPECT_EQ(p->getLevelSate(4), 2);
}

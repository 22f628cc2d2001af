// RewardRulesTest.cpp: the reward rules on seeded streams and scripted draws: chest and slot
// draws, the light's path, roll again, coin-flight splits, bonus ranges and the daily reward.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <deque>
#include <set>

#include "engine/core/Random.h"
#include "rewards/RewardRules.h"

using namespace RewardRules;

namespace {
// A draw that answers from a script (each answer clamped into the asked range).
Uniform scripted(std::deque<int> answers) {
    // The queue is held by shared pointer so that copies of the returned function consume one
    // common script. With a copy each, a draw passed on by value would start again from the first
    // answer.
    auto q = std::make_shared<std::deque<int>>(std::move(answers));
    return [q](int lo, int hi) {
        // An exhausted script answers with the low bound, so a case needs to list only the draws
        // that matter. A scripted 1 asked for in 5..10 becomes 5.
        int v = q->empty() ? lo : q->front();
        if (!q->empty()) q->pop_front();
        return std::clamp(v, lo, hi);
    };
}
}  // namespace

// chestReward keeps no state: the caller passes how many chests are open and whether the best has
// been paid, and must carry that flag forward as this loop does. Small prizes are 5 to 10 and the
// best is at least 30, so the two kinds cannot be confused by amount.
TEST(ChestDraw, BestExactlyOnceInNineNeverInTheFirstThree) {
    for (uint32_t seed = 1; seed <= 400; ++seed) {
        eng::Random::seed(seed);
        const Uniform u = sharedStream();
        const int best = bestReward(u);
        ASSERT_TRUE(best == 30 || best == 35 || best == 40 || best == 45 || best == 50) << best;
        bool given = false;
        int bestCount = 0;
        for (int n = 0; n < 9; ++n) {
            ChestDraw d = chestReward(n, given, best, u);
            if (d.best) {
                ++bestCount;
                // Feeding this back stops a second best prize; without it the ninth chest would
                // pay the best again.
                given = true;
                EXPECT_GE(n, 3) << "seed " << seed;
                EXPECT_EQ(d.coins, best);
            } else {
                EXPECT_GE(d.coins, 5);
                EXPECT_LE(d.coins, 10);
            }
        }
        EXPECT_EQ(bestCount, 1) << "seed " << seed;
    }
}

TEST(ChestDraw, ScriptedCases) {
    struct Case {
        int openedBefore;
        bool bestGiven;
        std::deque<int> answers;
        ChestDraw want;
    } cases[] = {
        {0, false, {1}, {5, false}},  // the first chest: small whatever the draw (1 is clamped to 5)
        {2, false, {10}, {10, false}},
        {3, false, {1}, {50, true}},     // one in six: the draw 1 pays the best
        {3, false, {0, 8}, {8, false}},  // any other draw: small
        {5, true, {6}, {6, false}},      // once given, never again (no one-in-six draw)
        {8, false, {0}, {50, true}},     // the ninth chest pays the best when still due
        {8, true, {9}, {9, false}},
    };
    // The scripts also show which draws are made. With {5, true, {6}} the 6 must reach the
    // small-prize draw: had a one-in-six draw used it up, the empty script would answer 5. With
    // {3, false, {0, 8}} the 0 fails to win and the 8 becomes the small prize.
    for (const Case& c : cases) {
        ChestDraw d = chestReward(c.openedBefore, c.bestGiven, 50, scripted(c.answers));
        EXPECT_EQ(d.coins, c.want.coins) << "opened before " << c.openedBefore;
        EXPECT_EQ(d.best, c.want.best) << "opened before " << c.openedBefore;
    }
}

// A draw z picks the first slot whose running total of weights reaches it. The weights 20, 35, 25,
// 20 give the limits 20, 55, 80 and 100, so 55 still falls in slot 1 and 56 in slot 2. Beyond the
// total, the last slot wins.
TEST(SlotDraw, WeightBands) {
    const std::vector<SMReward> level = levelRewardTable();  // 20/20, 30/35, 40/25, 50/20
    struct {
        int z, index;
    } cases[] = {{1, 0}, {20, 0}, {21, 1}, {55, 1}, {56, 2}, {80, 2}, {81, 3}, {100, 3}, {101, 3}, {5000, 3}};
    for (auto c : cases) EXPECT_EQ(slotIndexFor(level, c.z), c.index) << "z " << c.z;
    EXPECT_EQ(level[size_t(slotIndexFor(level, 20))].coins, 20);
    EXPECT_EQ(level[size_t(slotIndexFor(level, 21))].coins, 30);
    // A Z above a short total picks the last prize; an empty table has none.
    EXPECT_EQ(slotIndexFor({{5, 10}, {6, 10}}, 60), 1);
    // Callers must check for -1 before using the result as an index, unless they know that the
    // table has entries.
    EXPECT_EQ(slotIndexFor({}, 10), -1);
}

// The light bounces 0,1,2,3,2,1 with a period of six steps. After 24 steps, four full bounces, it
// is back on slot 0, and it then walks up to the chosen slot. For slot 2 the path has 27 entries
// and the spin lasts 1.52 + 0.09 * 26 = 3.86 s.
TEST(SlotDraw, LightPathEndsOnEachSlot) {
    for (int selected = 0; selected < 4; ++selected) {
        const std::vector<int> path = lightPath(selected);
        ASSERT_EQ(int(path.size()), 24 + selected + 1);
        EXPECT_EQ(path.front(), 0);
        EXPECT_EQ(path.back(), selected);
        for (int at : path) {
            EXPECT_GE(at, 0);
            EXPECT_LE(at, 3);
        }
        // 1.5 s pause, 0.02 s onto slot 0, 0.09 s a step.
        EXPECT_NEAR(spinDuration(selected), 1.52 + 0.09 * (24 + selected), 1e-4);
    }
    const std::vector<int> first = lightPath(0);
    EXPECT_EQ(std::vector<int>(first.begin(), first.begin() + 8), (std::vector<int>{0, 1, 2, 3, 2, 1, 0, 1}));
    EXPECT_EQ(lightColour(3).r, 51);
    EXPECT_EQ(lightColour(4).r, 55);
}

// The prizes keep their order and coins, so an index means the same prize in both tables; only the
// weights change. The slot just won gets weight 0, which leaves it an empty band that no draw from
// 1 to 100 can hit.
TEST(SlotDraw, RollAgainNeverRepeatsTheWin) {
    const std::vector<SMReward> table = dayRewardTable(4);
    for (int won = 0; won < 4; ++won) {
        const std::vector<SMReward> again = rollAgainTable(table, won);
        int total = 0;
        for (size_t i = 0; i < again.size(); ++i) {
            EXPECT_EQ(again[i].coins, table[i].coins);
            total += again[i].weight;
        }
        // The total has to stay at 100: with less, high draws would fall through to the last slot,
        // which may be the one just won.
        EXPECT_EQ(total, 100);
        EXPECT_EQ(again[size_t(won)].weight, 0);
        for (int z = 1; z <= 100; ++z) EXPECT_NE(slotIndexFor(again, z), won) << "won " << won << " z " << z;
        // Even a Z past the total (which picks the last slot) cannot repeat a win on the last slot.
        if (won == 3) EXPECT_NE(slotIndexFor(again, 100), 3);
    }
    const std::vector<SMReward> again = rollAgainTable(levelRewardTable(), 1);
    // The old weights are not scaled but replaced by even shares: 100 / 3 gives 33 each, and the 1
    // left over goes to the first open slot, making 34.
    EXPECT_EQ(again, (std::vector<SMReward>{{20, 34}, {30, 0}, {40, 33}, {50, 33}}));
}

TEST(Shuffle, OurOwnFisherYatesIsAPermutationAndRepeatsPerSeed) {
    std::set<std::vector<int>> orders;
    for (uint32_t seed = 1; seed <= 200; ++seed) {
        eng::Random::seed(seed);
        std::vector<SMReward> t = levelRewardTable();
        shuffle(t, sharedStream());
        std::vector<int> coins;
        for (const SMReward& p : t) coins.push_back(p.coins);
        std::vector<int> sorted = coins;
        // Sorting removes the order, so the comparison shows that no prize was lost or doubled.
        std::sort(sorted.begin(), sorted.end());
        ASSERT_EQ(sorted, (std::vector<int>{20, 30, 40, 50}));
        orders.insert(coins);
        // Going back to the same seed replays the same draws, so the second shuffle must give the
        // same table, weights included.
        eng::Random::seed(seed);
        std::vector<SMReward> again = levelRewardTable();
        shuffle(again, sharedStream());
        EXPECT_EQ(again, t);
    }
    EXPECT_EQ(orders.size(), 24u);  // every order of four turns up
    // Scripted: each step swaps i with the drawn j (here always 0).
    std::vector<SMReward> t = levelRewardTable();
    // The walk goes from the last position down to 1. From 20,30,40,50, swapping 3 with 0 gives
    // 50,30,40,20; then 2 with 0 gives 40,30,50,20; then 1 with 0 gives 30,40,50,20.
    shuffle(t, scripted({0, 0, 0}));
    EXPECT_EQ(t, (std::vector<SMReward>{{30, 35}, {40, 25}, {50, 20}, {20, 20}}));
}

// At most five coins fly. Each is worth 1 except the last, which carries the rest: 50 splits into
// four ones and 46. The values add up to the reward, and an amount of zero or less gives no
// flight.
TEST(CoinFlights, Splits) {
    struct {
        int coins;
        std::vector<int> chest, slot;
    } cases[] = {
        {0, {}, {}},
        {-3, {}, {}},
        {3, {1, 1, 1}, {1, 1, 1}},
        {5, {1, 1, 1, 1, 1}, {1, 1, 1, 1, 1}},
        {6, {1, 1, 1, 1, 2}, {1, 1, 1, 1, 2}},
        {50, {1, 1, 1, 1, 46}, {1, 1, 1, 1, 46}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(chestFlight(c.coins), c.chest) << c.coins;
        EXPECT_EQ(slotFlight(c.coins), c.slot) << c.coins;
    }
    struct {
        int total, max;
        std::vector<int> want;
    } even[] = {
        {25, 10, {2, 2, 2, 2, 2, 2, 2, 2, 2, 7}},
        {4, 10, {1, 1, 1, 1}},
        {15, 5, {3, 3, 3, 3, 3}},
        {17, 5, {3, 3, 3, 3, 5}},
        {0, 5, {}},   // a video reward of 0 flies nothing (and divides by nothing)
        {-5, 5, {}},
    };
    // evenFlight uses as many coins as the maximum allows, but no more than the total, so that
    // each is worth at least 1. The share is rounded down and the last coin takes the remainder:
    // 25 over 10 gives nine twos (18) and a 7.
    for (const auto& c : even) EXPECT_EQ(evenFlight(c.total, c.max), c.want) << c.total;
}

// A usable range has exactly two values; they are put in order and then raised to at least 1. So
// {9, 3} draws from 3 to 9 and {-4, 6} from 1 to 6. Any other number of values pays 1.
TEST(BonusCoins, RemoteRangeIsBounded) {
    struct {
        std::vector<int> range;
        int lo, hi;
    } cases[] = {
        {{5, 5}, 5, 5},
        {{}, 1, 1},          // missing
        {{3}, 1, 1},         // one value
        {{1, 2, 3}, 1, 1},   // three values
        {{0, 0}, 1, 1},      // "0,0" pays one, never nothing
        {{-9, -2}, 1, 1},    // a negative range pays one, never less
        {{9, 3}, 3, 9},      // reversed bounds
        {{-4, 6}, 1, 6},
    };
    for (const auto& c : cases) {
        // Several seeds are tried because a single draw could land inside the bounds by luck.
        for (uint32_t seed = 1; seed <= 30; ++seed) {
            eng::Random::seed(seed);
            const int t = bonusAmount(c.range, sharedStream());
            EXPECT_GE(t, c.lo);
            EXPECT_LE(t, c.hi);
        }
    }
}

// The day is the number of whole 86,400-second spans since the first open, plus one, and is not
// allowed below the highest day seen. 86,399 seconds is still day 1 and 86,400 is day 2. A gap of
// 1e15 seconds is about 11.6 billion days, more than an int holds, so the count stops at
// 100,000,000 before the one is added.
TEST(DailyReward, DayNumber) {
    const double t = 1'700'000'000;
    struct {
        double first, now;
        int highest, want;
    } cases[] = {
        {0, t, 0, 1},                   // no first open yet
        {t, t, 0, 1},
        {t, t + 86'399, 0, 1},
        {t, t + 86'400, 0, 2},
        {t, t + 9 * 86'400 + 5, 0, 10},
        {t, t - 5, 0, 1},               // clock before the first open: day 1
        {t, t + 86'400, 7, 7},          // clock set back: never below a day seen
        {t, t - 3 * 86'400, 4, 4},
        {t, t + 1e15, 0, 100000001},    // a wild clock cannot overflow
    };
    for (const auto& c : cases) EXPECT_EQ(dayNumber(c.first, c.now, c.highest), c.want) << c.now - c.first;
}

// Slot draws run from 1 to 100, so the weights must fill that range exactly. A shorter sum would
// give the surplus to the last prize, and a longer one would cut into its chance.
TEST(DailyReward, PrizeTablesSumToAHundred) {
    for (int day : {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 29, 30, 31, 400}) {
        int sum = 0;
        for (const SMReward& p : dayRewardTable(day)) sum += p.weight;
        EXPECT_EQ(sum, 100) << day;
    }
    EXPECT_EQ(dayRewardTable(1), (std::vector<SMReward>{{20, 30}, {50, 30}, {80, 30}, {100, 10}}));
    EXPECT_EQ(dayRewardTable(5), (std::vector<SMReward>{{100, 40}, {150, 40}, {175, 10}, {200, 10}}));
    // Day 6 and day 31 share a table, while days 10 and 28 have their own.
    EXPECT_EQ(dayRewardTable(6), dayRewardTable(31));
    EXPECT_EQ(dayRewardTable(10), (std::vector<SMReward>{{50, 40}, {60, 40}, {70, 10}, {80, 10}}));
    EXPECT_EQ(dayRewardTable(28), (std::vector<SMReward>{{30, 30}, {40, 30}, {50, 30}, {60, 10}}));
}

// Three conditions must hold together: nothing won yet today, the tutorial done, and at least five
// questions completed. A prize of 20 already won closes the day however many questions follow.
TEST(DailyReward, Availability) {
    struct {
        int won;
        bool tutorial;
        int questions;
        bool want;
    } cases[] = {
        {0, true, 5, true}, {0, true, 4, false}, {0, false, 50, false}, {20, true, 50, false}, {0, true, 6, true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(todaysRewardAvailable(c.won, c.tutorial, c.questions), c.want) << c.won << c.tutorial << c.questions;
}

// Days are shown in groups of five: day 10 belongs to 6..10 and day 11 opens the next group. The
// coin picture follows the place in the group, so day 10 uses picture 5 and day 12 picture 2.
// After day 30 there are no tiles, the picture is fixed at 3 for day 31, and text and button sit
// lower.
TEST(DailyReward, Layouts) {
    const DailyLayout ten = dailyLayout(10);
    EXPECT_EQ(ten.coinFrame, "day_5_coin.png");
    ASSERT_EQ(ten.tiles.size(), 5u);
    for (int k = 0; k < 5; ++k) {
        EXPECT_EQ(ten.tiles[size_t(k)].day, 6 + k);
        // The tiles are 102 apart, which puts the fifth at 114 + 408 = 522.
        EXPECT_FLOAT_EQ(ten.tiles[size_t(k)].x, 114.0f + 102.0f * float(k));
        EXPECT_EQ(ten.tiles[size_t(k)].coinFrame, "day_" + std::to_string(k + 1) + "_coin.png");
    }
    EXPECT_FLOAT_EQ(ten.textY, 0.44f);
    EXPECT_FLOAT_EQ(ten.buttonY, 0.34f);
    EXPECT_EQ(dailyLayout(11).tiles.front().day, 11);
    EXPECT_EQ(dailyLayout(12).coinFrame, "day_2_coin.png");
    EXPECT_EQ(dailyLayout(30).tiles.back().day, 30);
    const DailyLayout late = dailyLayout(31);
    EXPECT_EQ(late.coinFrame, "day_3_coin.png");
    EXPECT_TRUE(late.tiles.empty());
    EXPECT_FLOAT_EQ(late.textY, 0.38f);
    EXPECT_FLOAT_EQ(late.buttonY, 0.22f);
}

// Run by hand (--gtest_also_run_disabled_tests): the odds of the draws over many seeded visits.
TEST(RewardOdds, DISABLED_PrintsTheDrawFrequencies) {
    // One seed feeds the whole run, so repeated runs print the same figures. Nothing is asserted
    // here; the numbers are meant to be read.
    constexpr int kVisits = 200000;
    eng::Random::seed(1);
    const Uniform u = sharedStream();
    int bestAt[9] = {}, slot[4] = {}, again[4] = {};
    long long chestCoins = 0;
    for (int v = 0; v < kVisits; ++v) {
        const int best = bestReward(u);
        bool given = false;
        for (int n = 0; n < 9; ++n) {
            // With a one-in-six chance at chests 4 to 8 and a forced prize at 9, about 16.7 per
            // cent should show at chest 4, 13.9 at chest 5, and (5/6)^5, about 40.2, at chest 9.
            // The first three stay at zero.
            ChestDraw d = chestReward(n, given, best, u);
            chestCoins += d.coins;
            if (d.best) {
                given = true;
                ++bestAt[n];
            }
        }
        const std::vector<SMReward> t = levelRewardTable();
        // The index is used unchecked because the level table has entries, so slotIndexFor cannot
        // return -1 here.
        const int i = slotIndexFor(t, u(1, 100));
        ++slot[i];
        // The second roll uses the table with the first win taken out, so its frequencies depend
        // on what the first roll gave.
        ++again[slotIndexFor(rollAgainTable(t, i), u(1, 100))];
    }
    std::printf("best reward at chest 1..9 (per cent):");
    for (int n = 0; n < 9; ++n) std::printf(" %.2f", 100.0 * bestAt[n] / kVisits);
    std::printf("\nmean coins of nine chests: %.2f\n", double(chestCoins) / kVisits);
    std::printf("level table 20/30/40/50 won (per cent):");
    for (int i = 0; i < 4; ++i) std::printf(" %.2f", 100.0 * slot[i] / kVisits);
    std::printf("\nroll again won (per cent):");
    for (int i = 0; i < 4; ++i) std::printf(" %.2f", 100.0 * again[i] / kVisits);
    std::printf("\n");
}

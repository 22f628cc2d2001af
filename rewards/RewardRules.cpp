// RewardRules.cpp: the reward rules; the scenes call these and animate what they decide.
#include "rewards/RewardRules.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <utility>

#include "engine/core/Random.h"

namespace RewardRules {

// Decides what the reward scenes pay and show, without touching nodes, settings or the balance.
// The draws take their random source as an argument, so the same numbers give the same result, and
// this function supplies the shared one. For the slot machine a table is shuffled, slotIndexFor()
// turns a number into a slot, and slotSteps() then fixes both the light's route and the length of
// the spin. The flight functions split a win into coins whose values add up to the whole.
Uniform sharedStream() {
    return [](int lo, int hi) { return eng::Random::intRange(lo, hi); };
}

void shuffle(std::vector<SMReward>& table, const Uniform& u) {
    // The draw includes i itself, so an entry may stay where it is. A source that leaves 0..i
    // would index outside the table.
    for (int i = int(table.size()) - 1; i > 0; --i) std::swap(table[size_t(i)], table[size_t(u(0, i))]);
}

std::vector<SMReward> levelRewardTable() { return {{20, 20}, {30, 35}, {40, 25}, {50, 20}}; }

int slotIndexFor(const std::vector<SMReward>& table, int z) {
    if (table.empty()) return -1;
    int sum = 0;
    for (size_t i = 0; i < table.size(); ++i) {
        const int before = sum;
        sum += std::max(0, table[i].weight);
        // With weights 20, 35, 25, 20 a z of 55 falls in the second band (20 < 55 <= 55) and 56 in
        // the third. A weight of 0 leaves the sum unchanged, so its band is empty and cannot be
        // hit.
        if (before < z && z <= sum) return int(i);
    }
    return int(table.size()) - 1;
}

int slotSteps(int selected) { return 24 + std::max(0, selected); }

std::vector<int> lightPath(int selected) {
    std::vector<int> path{0};
    int at = 0;
    for (int k = 0; k < slotSteps(selected); ++k) {
        // Three steps right and three left cancel out, so after 24 steps the light is back on slot
        // 0. The next group goes right, which makes the extra steps end on the drawn slot: for
        // index 2, steps 24 and 25 lead to slot 2. This holds for indexes 0 to 3.
        at += (k / 3) % 2 == 0 ? 1 : -1;
        path.push_back(at);
    }
    return path;
}

float spinDuration(int selected) { return 1.5f + 0.02f + float(slotSteps(selected)) * (0.07f + 0.02f); }

Rgb lightColour(int k) {
    static const Rgb kColours[4] = {{55, 104, 230}, {255, 238, 53}, {255, 45, 45}, {51, 223, 59}};
    // The second modulo keeps a negative k in range: -1 gives index 3.
    return kColours[((k % 4) + 4) % 4];
}

std::vector<SMReward> rollAgainTable(const std::vector<SMReward>& table, int won) {
    std::vector<SMReward> t = table;
    static const int kOthers[3] = {34, 33, 33};
    int next = 0;
    // If slot 1 won, the weights become 34, 0, 33, 33. They still add up to 100, so a draw of 1 to
    // 100 never reaches the fallback to the last slot.
    for (int i = 0; i < int(t.size()); ++i) t[size_t(i)].weight = i == won ? 0 : (next < 3 ? kOthers[next++] : 0);
    return t;
}

int bestReward(const Uniform& u) { return 30 + 5 * u(0, 4); }

ChestDraw chestReward(int openedBefore, bool bestGiven, int best, const Uniform& u) {
    // The order of the tests matters: once the best is given, the ninth chest must not pay it
    // again.
    if (openedBefore <= 2 || bestGiven) return {u(5, 10), false};
    if (openedBefore >= 8) return {best, true};
    if (u(0, 5) == 1) return {best, true};
    return {u(5, 10), false};
}

std::vector<int> chestFlight(int coins) {
    if (coins <= 0) return {};
    const int m = std::min(coins, 5);
    std::vector<int> out(size_t(m), 1);
    out.back() = coins - (m - 1);
    return out;
}

std::vector<int> slotFlight(int coins) {
    if (coins <= 0) return {};
    std::vector<int> out(size_t(std::min(coins, 5)), 1);
    if (coins >= 6) out.back() = coins - 4;
    return out;
}

std::vector<int> evenFlight(int total, int maxCoins) {
    if (total <= 0 || maxCoins <= 0) return {};
    const int m = std::min(total, maxCoins);
    const int each = total / m;
    std::vector<int> out(size_t(m), each);
    // The last coin takes what the division dropped: 13 over 5 coins gives 2, 2, 2, 2 and 5.
    out.back() = total - each * (m - 1);
    return out;
}

int bonusAmount(const std::vector<int>& range, const Uniform& u) {
    if (range.size() != 2) return 1;
    int lo = std::max(0, range[0]), hi = std::max(0, range[1]);
    if (hi < lo) std::swap(lo, hi);
    // The draw may still be 0 when the lower bound is 0, hence the floor of 1.
    return std::max(1, u(lo, hi));
}

int dayNumber(double firstOpen, double now, int highestSeen) {
    int day = 1;
    if (firstOpen != 0) {
        // 90000 seconds after the first open is one whole period, so day 2. A clock before the
        // first open gives a negative count and day 1.
        const double periods = std::floor((now - firstOpen) / 86400.0);
        // A clock set far back or forth must not overflow the day's int.
        day = periods < 0 ? 1 : periods > 1e8 ? 100000001 : int(periods) + 1;
    }
    return std::max({day, highestSeen, 1});
}

std::vector<SMReward> dayRewardTable(int day) {
    switch (day) {
        case 1: return {{20, 30}, {50, 30}, {80, 30}, {100, 10}};
        case 2: return {{40, 30}, {80, 30}, {100, 30}, {120, 10}};
        case 3: return {{50, 30}, {90, 30}, {120, 30}, {150, 10}};
        case 4: return {{60, 40}, {100, 40}, {150, 10}, {200, 10}};
        case 5: return {{100, 40}, {150, 40}, {175, 10}, {200, 10}};
        default: break;
    }
    // Days 6 to 30 repeat in fives: day 6 and day 11 share a table, and day 10 takes the default
    // one.
    if (day >= 6 && day <= 30) {
        switch (day % 5) {
            case 1: return {{10, 25}, {20, 25}, {30, 25}, {40, 25}};
            case 2: return {{20, 25}, {30, 25}, {40, 25}, {50, 25}};
            case 3: return {{30, 30}, {40, 30}, {50, 30}, {60, 10}};
            case 4: return {{40, 40}, {50, 40}, {60, 10}, {70, 10}};
            default: return {{50, 40}, {60, 40}, {70, 10}, {80, 10}};
        }
    }
    return {{10, 25}, {20, 25}, {30, 25}, {40, 25}};
}

bool todaysRewardAvailable(int wonToday, bool tutorialHintShown, int questionsCompleted) {
    return wonToday <= 0 && tutorialHintShown && questionsCompleted >= 5;
}

namespace {
std::string dayCoinFrame(int positionInBlock) {
    char name[32];
    std::snprintf(name, sizeof name, "day_%d_coin.png", positionInBlock);
    return name;
}
}  // namespace

DailyLayout dailyLayout(int day) {
    DailyLayout l;
    if (day < 1 || day > 30) {
        l.coinFrame = dayCoinFrame(3);
        l.textY = 0.38f;
        l.buttonY = 0.22f;
        return l;
    }
    l.coinFrame = dayCoinFrame(day % 5 == 0 ? 5 : day % 5);
    // Integer division finds the block's first day: for day 13, 12 / 5 * 5 + 1 = 11, so the tiles
    // show days 11 to 15 at x 114 to 522. Day 15 has remainder 0 and therefore needs the explicit
    // picture 5 above.
    const int first = (day - 1) / 5 * 5 + 1;
    for (int k = 1; k <= 5; ++k) l.tiles.push_back({first + k - 1, 114.0f + float(k - 1) * 102.0f, dayCoinFrame(k)});
    return l;
}

}  // namespace RewardRules

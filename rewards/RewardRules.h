// RewardRules.h: the rules of the reward scenes as plain values and functions: prize tables and
// draws of the slot machine and the chest room, the light's path, the day number and daily
// prizes, the daily reward's layout, and how a win splits into flying coins.
#pragma once
#include <functional>
#include <string>
#include <vector>

// A slot-machine prize: coins and weight in per cent.
struct SMReward {
    int coins = 0;
    int weight = 0;
    bool operator==(const SMReward& o) const { return coins == o.coins && weight == o.weight; }
};

namespace RewardRules {

// A uniform whole number in lo..hi; the scenes pass the shared seeded stream (eng::Random).
using Uniform = std::function<int(int lo, int hi)>;
// eng::Random::intRange: portable across standard libraries (no std distributions).
Uniform sharedStream();

// Fisher–Yates over the given draw: the same seed gives the same order everywhere.
void shuffle(std::vector<SMReward>& table, const Uniform& u);

// ---- slot machine ----
// Built in this order, shuffled by the scene: 20/20, 30/35, 40/25, 50/20.
std::vector<SMReward> levelRewardTable();
// The prize whose weight band holds z (1..100): (sum before i) < z <= (sum with i). A z above
// the total, or a table of zero weights, picks the last prize; an empty table gives -1.
int slotIndexFor(const std::vector<SMReward>& table, int z);
// Steps of the light after it reaches slot 0: 24 plus the drawn index.
int slotSteps(int selected);
// The slot the light stands on after each of its moves: slot 0 first, then one entry per step
// (three right, three left, ...), ending on the drawn slot.
std::vector<int> lightPath(int selected);
// Seconds from the spin's start until the light rests: a 1.5 s pause, 0.02 s onto slot 0, then
// 0.07 s + 0.02 s a step.
float spinDuration(int selected);
// The four light colours, the move k using colour k mod 4 (the first move the fourth).
struct Rgb {
    unsigned char r, g, b;
};
Rgb lightColour(int k);
// The table of a roll again: the prize just won weighs 0, the other three 34, 33 and 33 in slot
// order, so the second roll never repeats the first.
std::vector<SMReward> rollAgainTable(const std::vector<SMReward>& table, int won);

// ---- chest room ----
// The best reward of a visit, uniform among 30, 35, 40, 45 and 50.
int bestReward(const Uniform& u);
struct ChestDraw {
    int coins = 0;
    bool best = false;  // this chest paid the best reward
};
// The chest opened after openedBefore others: small (5..10) for the first three and once the
// best is given; the best for the ninth when still due; otherwise the best one time in six.
ChestDraw chestReward(int openedBefore, bool bestGiven, int best, const Uniform& u);

// ---- flying coins ----
// The chest room: min(w, 5) coins of 1, the last taking the rest (50 -> 1,1,1,1,46).
std::vector<int> chestFlight(int coins);
// The slot machine: min(w, 5) coins of 1, the last w - 4 when w is 6 or more.
std::vector<int> slotFlight(int coins);
// An even split into at most maxCoins coins of floor(t / m), the last taking the rest
// (bonus coins: 10 at most, 25 -> nine of 2 and a 7; the enjoy-coins dialog: 5 at most).
// Nothing for amounts of 0 or less.
std::vector<int> evenFlight(int total, int maxCoins);

// ---- bonus coins ----
// The amount of a burst from "bonus_coin_range": uniform in lo..hi when it holds exactly two
// values; 1 otherwise. Negative bounds count as 0, reversed bounds are swapped and an amount
// below 1 is 1, so a bad remote value never pays nothing or less.
int bonusAmount(const std::vector<int>& range, const Uniform& u);

// ---- daily reward ----
// Whole 86 400-second periods since the first open, plus 1; 1 before the first open is known;
// never below 1 and never below the highest day seen before (so winding the clock back gives
// no second reward).
int dayNumber(double firstOpen, double now, int highestSeen);
// The four prizes of a day, in table order (the dialog shuffles them).
std::vector<SMReward> dayRewardTable(int day);
// Nothing won today, the tutorial hint shown and at least 5 questions answered.
bool todaysRewardAvailable(int wonToday, bool tutorialHintShown, int questionsCompleted);

struct DayTile {
    int day = 0;
    float x = 0;  // design units inside the panel
    std::string coinFrame;
};
struct DailyLayout {
    std::string coinFrame;   // the large coin picture
    float textY = 0.44f;     // fractions of the panel height
    float buttonY = 0.34f;
    std::vector<DayTile> tiles;  // days 1..30: the block of five holding the day
};
DailyLayout dailyLayout(int day);

}  // namespace RewardRules

// CompletionRules.cpp: coin reward, next word, offers and interstitials of a correct answer.
#include "play/CompletionRules.h"

#include <algorithm>

#include <rapidjson/document.h>

namespace CompletionRules {

// For a word of 7 letters with 3 known, 2 hint cells and 1 of those exposed during this visit, the
// reward is 7 - 3 + 2 - 1 = 5.
int wordReward(int size, int knownCount, int hintCells, int exposedThisVisit) {
    return size - knownCount + hintCells - exposedThisVisit;
}

int nextOpenWord(const std::vector<bool>& solved, const std::vector<bool>& onBoard, int selected) {
    const int total = int(solved.size());
    // onBoard may be shorter than solved; a word past its end counts as not on the board.
    auto open = [&](int i) { return !solved[size_t(i)] && !(size_t(i) < onBoard.size() && onBoard[size_t(i)]); };
    // A negative selection starts at 0, and the second pass is then skipped because the first has
    // covered the whole list. With 5 words and selected 3 the order tried is 3, 4, 0, 1, 2.
    const int from = std::max(0, selected);
    for (int i = from; i < total; ++i)
        if (open(i)) return i;
    if (from > 0)
        for (int i = 0; i < from && i < total; ++i)
            if (open(i)) return i;
    return -1;
}

bool doubleRewardCountListed(int totalQuestionsCompleted, const std::vector<int>& list) {
    // A total of 105 looks up 5, and 200 gives 0, which is looked up as 100.
    int q = totalQuestionsCompleted % 100;
    if (q == 0) q = 100;
    return std::find(list.begin(), list.end(), q) != list.end();
}

bool usedHintsHaveSolve(const std::string& usedHints) {
    rapidjson::Document d;
    // The iterative parser does not recurse, so deeply nested input cannot exhaust the call stack.
    d.Parse<rapidjson::kParseIterativeFlag>(usedHints.c_str());
    if (d.HasParseError() || !d.IsArray()) return false;
    for (const auto& v : d.GetArray())
        if (v.IsInt() && v.GetInt() == 3) return true;
    return false;
}

bool interstitialAfterWord(bool tutorialCategoryPlayed, bool chestWon, const std::string& usedHints) {
    return tutorialCategoryPlayed && !chestWon && !usedHintsHaveSolve(usedHints);
}

bool dailyInterstitialAfterWord(int solvedCount) { return solvedCount == 4; }

std::vector<std::string> puzzleTotalEvents(int total) {
    std::vector<std::string> out;
    switch (total) {
        case 1: out.push_back("First Puzzle Completed"); break;
        case 5: out.push_back("5_PUZZLES_COMPLETED"); break;
        case 10: out.push_back("10_PUZZLES_COMPLETED"); break;
        case 50: out.push_back("50_PUZZLES_COMPLETED"); break;
        case 100: out.push_back("100_PUZZLES_COMPLETED"); break;
        case 200: out.push_back("200_PUZZLES_COMPLETED"); break;
        default: break;
    }
    // Separate from the switch, so a total can yield two events: 10 gives both spellings, 20 only
    // this one, 5 only the one above.
    for (int t : {10, 20, 30, 40, 50, 100, 200})
        if (total == t) out.push_back(std::to_string(t) + " Puzzles Completed");
    return out;
}

// A distance of 600 takes 15 frames, or 0.5 s.
float coinTravelTime(float distance) { return distance / 40.0f * (1.0f / 30.0f); }

float coinRunDuration(float distance) {
    // Show, fade in over one frame, pop up and down over two frames each, then fly.
    return kCoinWait + 1.0f / 30.0f + 4.0f / 30.0f + coinTravelTime(distance);
}

// With t = 0 and distance 600 the run is 23 + 1 + 4 + 15 = 43 frames, so the coin arrives after 42
// frames, 1.4 s.
float coinArrivalTime(float t, float distance) { return t + coinRunDuration(distance) - 1.0f / 30.0f; }

// lastT enters twice, once directly and once inside the arrival time. For lastT = 0.4 and distance
// 600 that is 0.4 + 1.8 + 0.133, about 2.33 s.
float placementDuration(float lastT, float distance) { return lastT + coinArrivalTime(lastT, distance) + 4.0f / 30.0f; }

float doubleRewardVideoDelay(float placementDuration, float barPercent) {
    // The bar stands for 5 seconds, so at 80 percent 1 s has elapsed and a placement of 2.33 s
    // leaves 1.33 s to wait.
    const float elapsed = (100.0f - barPercent) * 5.0f / 100.0f;
    // The inner max keeps the upper bound from dropping below 0, since std::clamp is undefined
    // when its bounds are reversed.
    return std::clamp(placementDuration - elapsed, 0.0f, std::max(0.0f, placementDuration));
}

}  // namespace CompletionRules

// OptionalCalls.h: calls on game-state singletons whose methods arrive with their own screens;
// until a method exists the call answers a neutral default.
#pragma once
#include <string>

namespace optional_calls {

template <class R>
bool isTodaysRewardAvail(R* r) {
    if constexpr (requires { r->isTodaysRewardAvail(); })
        return r && r->isTodaysRewardAvail();
    else
        return false;
}

template <class A>
std::string getShowPendingAchievementId(A* a) {
    if constexpr (requires { a->getShowPendingAchievementId(); })
        return a ? std::string(a->getShowPendingAchievementId()) : std::string();
    else
        return std::string();
}

template <class H>
void loadMetaDataJSON(H* h) {
    if constexpr (requires { h->loadMetaDataJSON(); })
        if (h) h->loadMetaDataJSON();
}

// The six checks the splash runs from the second session on; false when the book has no such
// check yet.
#define TAVORA_OPTIONAL_CHECK(NAME)                  \
    template <class A>                               \
    bool NAME(A* a) {                                \
        if constexpr (requires { a->NAME(); }) {     \
            a->NAME();                               \
            return true;                             \
        } else {                                     \
            return false;                            \
        }                                            \
    }
TAVORA_OPTIONAL_CHECK(checkAchievementsAboutPlayConsecutiveDays)
TAVORA_OPTIONAL_CHECK(checkAchievementsAboutLevelComplete)
TAVORA_OPTIONAL_CHECK(checkAchievementsAboutCategoryUnlock)
TAVORA_OPTIONAL_CHECK(checkAchievementsAboutDailyQuizzes)
TAVORA_OPTIONAL_CHECK(checkAchievementsAboutSpentCoins)
TAVORA_OPTIONAL_CHECK(checkAchievementsAboutSolveLevelsWithoutHints)
#undef TAVORA_OPTIONAL_CHECK

}  // namespace optional_calls

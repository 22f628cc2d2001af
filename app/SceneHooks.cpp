// SceneHooks.cpp: scene requests forwarded to the factories the scene folders install.
#include "app/SceneHooks.h"

// Logs each scene request, then hands it to a std::function slot if one is installed. The entry
// goes in first, so a request with an empty slot is still recorded.
SceneHooks& SceneHooks::get() {
    static SceneHooks hooks;
    return hooks;
}

int SceneHooks::getRunningSceneTag() const { return runningSceneTag ? runningSceneTag() : -1; }

void SceneHooks::requestLobby(const std::string& categoryId) {
    requests.push_back("lobby:" + categoryId);
    if (replaceWithLobby) replaceWithLobby(categoryId);
}

void SceneHooks::requestDailyQuiz(int year, int month) {
    // The entry leaves out year and month; only the installed function receives them.
    requests.push_back("dailyquiz");
    if (replaceWithDailyQuiz) replaceWithDailyQuiz(year, month);
}

void SceneHooks::requestAchievements() {
    requests.push_back("achievements");
    if (replaceWithAchievements) replaceWithAchievements();
}

void SceneHooks::requestPrivacy(bool fromMenu) {
    requests.push_back(std::string("privacy:") + (fromMenu ? "1" : "0"));
    if (pushPrivacyScene) pushPrivacyScene(fromMenu);
}

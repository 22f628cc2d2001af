// SceneHooks.h: scene changes asked for by game-state code, filled in by the scene folders.
#pragma once
#include <functional>
#include <string>
#include <vector>

// The game-state layer sits below the scenes in the link graph, so it cannot create them.
// Each scene folder installs its factory here at start; until then a request does nothing
// (and is counted, so tests can see it was made).
class SceneHooks {
public:
    static SceneHooks& get();

    // Tag of the running scene, -1 when none (defaults to the director's running scene).
    std::function<int()> runningSceneTag;
    // Replace the running scene with the lobby opening this category.
    std::function<void(const std::string& categoryId)> replaceWithLobby;
    // Replace the running scene with the daily-quiz calendar of a month (-1, -1: the quiz
    // clock's month).
    std::function<void(int year, int month)> replaceWithDailyQuiz;
    // Replace the running scene with the achievements scene.
    std::function<void()> replaceWithAchievements;
    // Push the consent screen over the running scene.
    std::function<void(bool fromMenu)> pushPrivacyScene;

    int getRunningSceneTag() const;
    void requestLobby(const std::string& categoryId);
    void requestDailyQuiz(int year, int month);
    void requestAchievements();
    void requestPrivacy(bool fromMenu);

    // Every request made, oldest first, as "lobby:<id>", "dailyquiz", "achievements",
    // "privacy:<0|1>".
    std::vector<std::string> requests;

private:
    SceneHooks() = default;
};

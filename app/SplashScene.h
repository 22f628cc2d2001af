// SplashScene.h: the first scene: logo and turning gears while sounds and the game's sprite
// sheets load, then the consent screen or the lobby.
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "engine/core/Scene.h"
#include "engine/render/Texture2D.h"
#include "engine/nodes/LayerColor.h"

namespace eng {
class Texture2D;
}

class SplashScene : public eng::LayerColor {
public:
    static constexpr int kSceneTag = 0;
    static constexpr float kMoveOnDelay = 3.0f;
    // The fonts the splash warms up for the lobby (see FontCache::listed).
    static constexpr const char* kFontWarmList = "fonts/warmup.json";
    // After the last sheet arrives (its upload done by then), well within kMoveOnDelay.
    static constexpr float kFontWarmDelay = 0.5f;

    static eng::Ptr<eng::Scene> createScene();
    static eng::Ptr<SplashScene> create();
    const char* getClassName() const override { return "SplashScene"; }
    bool init() override;
    // The splash's own art is shown once a run: the caches let it go with the scene.
    void onExit() override;

    void onKeyReleased(int keyCode);
    void textureLoadedCallBack(eng::Texture2D* texture);
    void sheduleCallback(float dt);
    void checkAchievements();
    int getLoadedTextures() const { return loadedTextures_; }

    // The game's sheet i: its atlas and its image.
    static std::string sheetPlist(int i);
    static std::string sheetImage(int i);
    // The game's sheets, loaded at once where they are not yet (one that failed to arrive, a
    // script that goes to a screen before the splash is done).
    static void loadSheets();

    // The achievement checks the end of the splash runs for a session number, in order.
    static std::vector<std::string> achievementChecksFor(int userSession);
    // Tests: sees each check by name as it runs.
    static std::function<void(const std::string&)>& checkObserver();

private:
    SplashScene() = default;
    // A slice of the arrived sheets goes to the renderer each frame, so the lobby's first
    // frame draws without uploading.
    void uploadSheetSlice(float dt);
    int loadedTextures_ = 0;
    std::vector<eng::Ptr<eng::Texture2D>> toUpload_;
};

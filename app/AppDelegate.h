// AppDelegate.h: the three application hooks: start, entering the background, returning.
#pragma once
#include "app/ScreenClass.h"
#include "engine/core/Types.h"

class AppDelegate {
public:
    // Classifies the director's frame, sets the design resolution, resource folder and content
    // scale, installs the scene factories and runs the splash. The frame size and renderer
    // are set by the program before this runs. Returns true.
    bool applicationDidFinishLaunching();
    void applicationDidEnterBackground();
    void applicationWillEnterForeground();

    // The screen part of start-up on its own: applied to the director, FileUtils and MpbGame.
    static ScreenClass applyScreenClass(const eng::Size& framePixels, int osCode);
    // The scene factories game-state code asks for through SceneHooks.
    static void installSceneHooks();

    bool isInBackground() const { return background_; }

private:
    bool background_ = false;
};

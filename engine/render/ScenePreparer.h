// ScenePreparer.h: a scene change made once the renderer has prepared the scene over the frames
// before it.
//
// A scene's first frame otherwise pays at once for its label pixels, its uploads, its bakes and
// a whole redraw. Prepared, each of those takes a frame of its own ahead of the change: labels
// and uploads, then bakes, then the picture of the first frame a band of rows a frame. The
// frame that shows the scene copies that picture and draws only where the scene differs.
#pragma once
#include <functional>

#include "engine/core/Types.h"

namespace eng {

class Scene;

class ScenePreparer {
public:
    // Replaces the running scene with `scene` once prepared, and no sooner than `notBefore`
    // seconds from now (a button's own animation, say, that the preparation runs under); at
    // once when there is no scene yet, another change is already pending, or no renderer
    // draws and there is no wait (a renderer that draws nothing: only the wait). Another
    // call, or any scene change made meanwhile, drops the scene being prepared.
    static void replaceScene(Scene* scene, float notBefore = 0);
    // As replaceScene, then runs frames (with runFrame) until the scene is on screen, changing
    // at once if it is not by then; how many frames it ran. For scripts that go straight to a
    // scene as a tap on the way there would.
    static int show(Scene* scene, const std::function<void()>& runFrame);
    // The scene being prepared (null when none).
    static Scene* preparing();
    // At most how many frames a preparation runs before the change, at a frame size.
    static int framesFor(Size frame);

private:
    static int bandsFor(Size frame);
    static void step(float);
    static void drop();
    static void readOnAhead(Scene* scene);
};

}  // namespace eng

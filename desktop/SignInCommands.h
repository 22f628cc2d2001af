// SignInCommands.h: automation commands for the desktop sign-in of a headless run.
#pragma once

namespace eng {
class ScriptDriver;
}
class DesktopPlatform;

// `links [clear]`: the web links the game opened (recorded headless instead of a browser).
// `sign-in`: the desktop sign-in: waiting for approval, the page it opened, the kept login.
// desktop may be null (no real sign-in): `sign-in` then reports the kept login only.
void installSignInCommands(eng::ScriptDriver& driver, const DesktopPlatform* desktop);

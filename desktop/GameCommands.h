// GameCommands.h: every automation command the game adds to the engine's driver, in one list
// for each host that drives the game (the desktop program, the JVM's GameHost).
#pragma once

namespace eng {
class ScriptDriver;
}

void installGameCommands(eng::ScriptDriver& driver);

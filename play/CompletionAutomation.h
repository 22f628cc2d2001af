// CompletionAutomation.h: the `completion` automation command (answering and hint state of the
// running grid, and moving the player's current level on under a running grid).
#pragma once

namespace eng {
class ScriptDriver;
}

void installCompletionCommands(eng::ScriptDriver& driver);

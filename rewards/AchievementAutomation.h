// AchievementAutomation.h: the `achievements` and `achievement-popup` commands for scripts.
#pragma once

namespace eng {
class ScriptDriver;
}

void installAchievementCommands(eng::ScriptDriver& driver);

// RewardsAutomation.h: automation commands for the reward scenes and dialogs.
#pragma once

namespace eng {
class ScriptDriver;
}

// `dialog NAME`: opens a dialog on the running scene as its trigger would: "today-reward",
//   "rate", "enjoy-coins" or "bonus-coins" (the trigger names "dialog-rate", "dialog-enjoy-coins"
//   and "dialog-bonus-coins" too).
// `reward-scene chest [daily] | slot [DAY]`: pushes the chest room (as after a level's chest, or
//   a daily quiz's) or the slot machine (after a level; with DAY, today's reward of that day).
// `rewards`: the running reward scene's state, with the screen positions of its chests and
//   buttons, so scripts tap them as a player would.
void installRewardCommands(eng::ScriptDriver& driver);

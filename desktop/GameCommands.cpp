// GameCommands.cpp: the game's automation commands, registered together.
#include "desktop/GameCommands.h"

#include "app/AppAutomation.h"
#include "daily/DailyAutomation.h"
#include "menus/MenuAutomation.h"
#include "play/CompletionAutomation.h"
#include "play/GridAutomation.h"
#include "play/QuestionAutomation.h"
#include "rewards/AchievementAutomation.h"
#include "rewards/RewardsAutomation.h"
#include "sync/SyncAutomation.h"

// Gives one driver the automation commands of every game area listed here by calling each area's
// own installer. A new area needs its include and its call added here, and then each host that
// calls this function gets its commands.
void installGameCommands(eng::ScriptDriver& driver) {
    installAppCommands(driver);
    installGridCommands(driver);
    registerQuestionAutomation(driver);
    installCompletionCommands(driver);
    installMenuCommands(driver);
    installRewardCommands(driver);
    installAchievementCommands(driver);
    installDailyCommands(driver);
    installSyncCommands(driver);
}

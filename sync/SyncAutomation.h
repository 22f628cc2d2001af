// SyncAutomation.h: the automation command of the cloud save.
#pragma once

namespace eng {
class ScriptDriver;
}

// `sync`: signed in (uid), synced this run, the choice offered, requests in flight, the last
// change time, and whether the conflict dialog is up with its pending choice.
void installSyncCommands(eng::ScriptDriver& driver);

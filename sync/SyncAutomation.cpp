// SyncAutomation.cpp: the `sync` command for scripts that test the cloud save.
#include "sync/SyncAutomation.h"

#include "engine/automation/JsonReply.h"
#include "engine/automation/ScriptDriver.h"
#include "engine/core/Director.h"
#include "engine/core/Scene.h"
#include "sync/SyncHelper.h"
#include "sync/SyncOption.h"

namespace {

// Answers the `sync` script command with one JSON object built from SyncHelper's state at the
// moment of the call. The conflict dialog is not known to SyncHelper, so it is looked up in the
// running scene's node tree: depth first, the first SyncOption found wins, and a null scene gives
// null.
SyncOption* findDialog(eng::Node* n) {
    if (!n) return nullptr;
    if (auto* d = dynamic_cast<SyncOption*>(n)) return d;
    for (const auto& c : n->getChildren())
        if (SyncOption* d = findDialog(c.get())) return d;
    return nullptr;
}

std::string state(const eng::CommandLine&) {
    SyncHelper* s = SyncHelper::getInstance();
    eng::JsonReply r;
    r.field("uid", s->getFbId());
    r.field("synced", s->isGameSynced());
    r.field("option", s->isSyncOptionEnabled());
    r.field("processing", s->getSyncActionProcessing());
    r.field("lastChanged", static_cast<long long>(s->getLastChangedTimeStamp()));
    r.field("unanswered", static_cast<long long>(s->ledger().writes().size()));
    SyncOption* d = findDialog(eng::Director::getInstance()->getRunningScene());
    // A dialog that is in the tree but hidden reports false here, while its pending choice is
    // still reported.
    r.field("dialog", d != nullptr && d->isVisible());
    r.field("choice", d ? d->getPendingChoice() : 0);
    return r.str();
}

}  // namespace

void installSyncCommands(eng::ScriptDriver& driver) { driver.registerCommand("sync", state); }

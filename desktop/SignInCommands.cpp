// SignInCommands.cpp: `links` and `sign-in`.
#include "desktop/SignInCommands.h"

#include "engine/automation/JsonReply.h"
#include "engine/automation/ScriptDriver.h"
#include "engine/services/OpenUrl.h"
#include "platform/DesktopPlatform.h"
#include "platform/DeviceSignIn.h"

// Registers two commands that answer in JSON, one for the recorded web links and one for the state
// of the sign-in. The second keeps the desktop pointer without owning it, so a non-null desktop
// must outlive the command.
void installSignInCommands(eng::ScriptDriver& driver, const DesktopPlatform* desktop) {
    driver.registerCommand("links", [](const eng::CommandLine& c) {
        if (c.size() > 2 || (c.size() == 2 && c[1] != "clear")) return eng::JsonReply::error("usage: links [clear]");
        eng::JsonReply r;
        r.key("links");
        r.writer().StartArray();
        for (const std::string& link : eng::OpenUrl::recorded()) eng::JsonReply::writeString(r.writer(), link);
        r.writer().EndArray();
        // Cleared after the reply is filled, so `links clear` still returns the links it removes.
        if (c.size() == 2) eng::OpenUrl::clearRecorded();
        return r.str();
    });
    driver.registerCommand("sign-in", [desktop](const eng::CommandLine& c) {
        if (c.size() != 1) return eng::JsonReply::error("usage: sign-in");
        std::string uid, atkn;
        // Both saved values are read, but only the uid and the kept flag go into the reply; atkn
        // stays out of it.
        const bool kept = DeviceSignIn::loadSaved(uid, atkn);
        eng::JsonReply r;
        r.field("real", desktop != nullptr);
        r.field("active", desktop && desktop->signIn().active());
        r.field("link", desktop ? desktop->signIn().link() : std::string());
        r.field("kept", kept);
        r.field("keptUid", uid);
        return r.str();
    });
}

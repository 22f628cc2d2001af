// fuzz_automation.cpp: automation command lines through the driver; every answer is one valid
// UTF-8 JSON object, and comments get none.
#include <rapidjson/document.h>

#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>

#include "engine/automation/CommandLine.h"
#include "engine/automation/ScriptDriver.h"
#include "engine/core/Clock.h"
#include "engine/core/Director.h"
#include "engine/core/MainQueue.h"
#include "engine/core/Scene.h"
#include "fuzz/FuzzSupport.h"

namespace {
// Feeds the input line by line to one long-lived script driver and checks the shape of what comes
// back. Each line is first parsed here, so that commands that run frames or end the script are
// skipped; the rest are executed. Blank lines and comments must stay unanswered, and other answers
// must hold on one line of JSON with an "ok" member. The driver and its scene outlive each input,
// so state builds up across runs.
bool slow(const std::string& line) {
    eng::CommandLine c;
    std::string error;
    // A line that does not parse still goes to the driver, so its error answers are checked too.
    if (!eng::parseCommandLine(line, c, error) || c.size() == 0) return false;
    // Commands that run frames or leave the script: bounded elsewhere, too slow to fuzz.
    for (const char* name : {"step", "settle", "swipe", "quit", "shot", "tap", "down", "move", "up", "key"})
        if (c[0] == name) return true;
    return false;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static eng::ScriptDriver* driver = [] {
        fuzz::setUpGameFolders();
        eng::Clock::getInstance().setVirtual(true);
        eng::Director::getInstance()->runWithScene(eng::Scene::create());
        auto* d = new eng::ScriptDriver();
        d->stepFrame();
        return d;
    }();
    std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
    for (std::string line; std::getline(in, line);) {
        if (slow(line)) continue;
        const std::string answer = driver->execute(line);
        const size_t first = line.find_first_not_of(" \t\r\n");
        // The npos test comes first, since line[npos] would read out of range.
        if (first == std::string::npos || line[first] == '#') {
            if (!answer.empty()) fuzz::broken("a comment or blank line was answered");
            continue;
        }
        if (answer.empty()) continue;
        if (!fuzz::validUtf8(answer)) fuzz::broken("answer is not valid UTF-8");
        if (answer.find('\n') != std::string::npos) fuzz::broken("answer spans lines");
        rapidjson::Document d;
        d.Parse(answer.c_str(), answer.size());
        // IsObject must precede HasMember, which RapidJSON allows on objects only.
        if (d.HasParseError() || !d.IsObject() || !d.HasMember("ok")) fuzz::broken("answer is not a JSON object");
    }
    eng::MainQueue::clear();
    return 0;
}

// AutomationHooks.h: what the game plugs into the script driver (platform calls and callbacks).
#pragma once
#include <string>
#include <vector>

namespace eng {

// The game registers one of these (its recording platform) with ScriptDriver::setHooks.
// Each method returns one JSON object as text, with "ok" set; the driver passes it on as the
// answer line (an answer that is not such an object is replaced by an error line).
class AutomationHooks {
public:
    virtual ~AutomationHooks() = default;
    // `calls` / `calls clear`: the outgoing platform calls recorded so far; clear empties the
    // record after answering.
    virtual std::string calls(bool clear) = 0;
    // `callback NAME ARGS...`: delivers an incoming platform callback on the main thread.
    virtual std::string callback(const std::string& name, const std::vector<std::string>& args) = 0;
};

}  // namespace eng

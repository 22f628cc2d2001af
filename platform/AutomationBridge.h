// AutomationBridge.h: the automation commands `calls` and `callback` over the recording platform.
#pragma once
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "engine/automation/AutomationHooks.h"

class RecordingPlatform;

// `calls [clear]` answers {"ok":true,"calls":[{"method":...,"args":[...]}, ...]}.
// `callback NAME ARGS...` runs the handler of an incoming platform callback; NAME is the
// bridge class's native method name ("onGiveMoreCoins") or the handler's ("handleGiveMoreCoins").
// A callback taking one string gets the remaining words joined by spaces, so a JSON message
// may be written unquoted. `callback script KEY VALUE` changes the recording platform's script.
class AutomationBridge : public eng::AutomationHooks {
public:
    explicit AutomationBridge(RecordingPlatform* platform);

    std::string calls(bool clear) override;
    std::string callback(const std::string& name, const std::vector<std::string>& args) override;

    // Extra callbacks (the application adds "background" and "foreground"). The handler
    // returns false when its arguments are wrong.
    using Handler = std::function<bool(const std::vector<std::string>& args)>;
    void registerCallback(const std::string& name, Handler handler);

    // The names `callback` accepts, sorted.
    std::vector<std::string> callbackNames() const;

private:
    RecordingPlatform* platform_;
    std::map<std::string, Handler> handlers_;
};

// ScriptDriver.h: runs automation commands (one a line) against the director and answers each
// with exactly one JSON line.
#pragma once
#include <functional>
#include <iosfwd>
#include <map>
#include <string>
#include <vector>

#include "engine/automation/CommandLine.h"
#include "engine/automation/JsonReply.h"

namespace eng {

class AutomationHooks;

// Commands drive the game as a player would, through the event dispatcher's input entry
// points, and step frames of 1/60 s on the director (the virtual clock moves with them).
// Every answer is one JSON object with "ok"; an unknown or malformed command answers
// {"ok":false,"error":...} and the driver goes on. Blank lines and lines starting with '#'
// are not commands and get no answer.
class ScriptDriver {
public:
    // A command's handler gets the split line (word 0 is the command name) and returns one
    // JSON object as text (build it with JsonReply).
    using Handler = std::function<std::string(const CommandLine&)>;

    ScriptDriver();
    ~ScriptDriver();

    // Game extensions; a registered name replaces a built-in command of the same name.
    void registerCommand(const std::string& name, Handler handler);
    bool hasCommand(const std::string& name) const;
    // The recording platform behind `calls` and `callback` (not owned; null to remove).
    void setHooks(AutomationHooks* hooks) { hooks_ = hooks; }
    // Writes a PNG of the current frame (the offscreen renderer provides it).
    void setShotHandler(std::function<bool(const std::string&)> shot) { shot_ = std::move(shot); }

    // One command line in, one JSON answer out (no newline). "" for blank and comment lines.
    std::string execute(const std::string& line);
    // Reads lines until `quit`, the end of input or the director ending; answers go to out,
    // one a line, flushed after each. Returns the number of answers that had "ok":false.
    int run(std::istream& in, std::ostream& out);
    bool quitRequested() const { return quit_; }

    // Frame length for step, taps and swipes (default 1/60 s).
    void setFrameInterval(float seconds) { frame_ = seconds; }
    float getFrameInterval() const { return frame_; }
    // Appends each stepped frame's real duration in milliseconds (null: off).
    void setFrameTimeLog(std::vector<double>* ms) { frameLog_ = ms; }
    // Called after each stepped frame with its real duration in milliseconds (empty: off);
    // benches look at what the frame drew before the next one starts.
    void setFrameObserver(std::function<void(double ms)> observer) { frameObserver_ = std::move(observer); }
    // Limits of `settle`: frames stepped and real seconds waited for workers.
    void setSettleLimits(int maxFrames, double maxRealSeconds);
    // Runs one frame of the director.
    void stepFrame();

private:
    std::string dispatch(const CommandLine& cmd);
    void registerBuiltins();

    std::string cmdTouch(const CommandLine& c);
    std::string cmdSwipe(const CommandLine& c);
    std::string cmdKey(const CommandLine& c);
    std::string cmdStep(const CommandLine& c);
    std::string cmdSettle(const CommandLine& c);
    std::string cmdScene(const CommandLine& c);
    std::string cmdTree(const CommandLine& c);
    std::string cmdGet(const CommandLine& c);
    std::string cmdSet(const CommandLine& c);
    std::string cmdDel(const CommandLine& c);
    std::string cmdCalls(const CommandLine& c);
    std::string cmdCallback(const CommandLine& c);
    std::string cmdEvent(const CommandLine& c);
    std::string cmdClock(const CommandLine& c);
    std::string cmdSeed(const CommandLine& c);
    std::string cmdShot(const CommandLine& c);
    std::string cmdQuit(const CommandLine& c);
    std::string cmdHelp(const CommandLine& c);

    std::map<std::string, Handler> commands_;
    AutomationHooks* hooks_ = nullptr;
    std::function<bool(const std::string&)> shot_;
    float frame_ = 1.0f / 60.0f;
    std::vector<double>* frameLog_ = nullptr;
    std::function<void(double)> frameObserver_;
    int settleMaxFrames_ = 3600;
    double settleMaxReal_ = 30.0;
    bool quit_ = false;
};

}  // namespace eng

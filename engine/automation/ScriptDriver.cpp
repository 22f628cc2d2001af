// ScriptDriver.cpp: the built-in automation commands.
#include "engine/automation/ScriptDriver.h"

#include <cctype>
#include <chrono>
#include <cmath>
#include <exception>
#include <istream>
#include <ostream>
#include <thread>

#include "engine/automation/AutomationHooks.h"
#include "engine/automation/MemoryReport.h"
#include "engine/automation/NodeTree.h"
#include "engine/core/Clock.h"
#include "engine/core/Director.h"
#include "engine/core/EventCustom.h"
#include "engine/core/EventDispatcher.h"
#include "engine/core/EventKeyboard.h"
#include "engine/core/MainQueue.h"
#include "engine/core/Random.h"
#include "engine/core/Scene.h"
#include "engine/services/MessageBox.h"
#include "engine/services/SettingsStore.h"

namespace eng {

namespace {

// Drives the running engine from text commands, giving at most one JSON answer for each line. run
// reads a line and hands it to execute, which drops blanks and comments and splits the words;
// dispatch looks up the handler in commands_, turns exceptions into error answers and checks the
// reply. Commands that imitate input or pass time do so through stepFrame, so the game sees their
// effects frame by frame. Platform commands go to hooks_ and screenshots to shot_, and both answer
// with an error while those are unset.
std::string usage(const char* text) { return JsonReply::error(std::string("usage: ") + text); }

EventDispatcher* dispatcher() { return Director::getInstance()->getEventDispatcher(); }

// Tries the names first, then a single letter or digit, ignoring case. code is written only when
// true is returned, so callers must check the result before using it.
bool keyCodeFor(const std::string& word, EventKeyboard::KeyCode& code) {
    using K = EventKeyboard::KeyCode;
    std::string w;
    // The cast is needed because tolower is undefined for negative values, which a plain char can
    // hold for bytes above 127.
    for (char c : word) w += char(std::tolower((unsigned char)c));
    static const std::map<std::string, K> named = {
        {"back", K::KEY_BACK},       {"escape", K::KEY_ESCAPE},  {"backspace", K::KEY_BACKSPACE},
        {"enter", K::KEY_ENTER},     {"return", K::KEY_ENTER},   {"space", K::KEY_SPACE},
        {"tab", K::KEY_TAB},         {"delete", K::KEY_DELETE},  {"left", K::KEY_LEFT_ARROW},
        {"right", K::KEY_RIGHT_ARROW}, {"up", K::KEY_UP_ARROW},  {"down", K::KEY_DOWN_ARROW},
    };
    auto it = named.find(w);
    if (it != named.end()) {
        code = it->second;
        return true;
    }
    if (w.size() == 1 && w[0] >= 'a' && w[0] <= 'z') {
        // Relies on the letter codes being consecutive in the enum: d becomes KEY_A + 3. The
        // digits below depend on the same layout from KEY_0.
        code = K(int(K::KEY_A) + (w[0] - 'a'));
        return true;
    }
    if (w.size() == 1 && w[0] >= '0' && w[0] <= '9') {
        code = K(int(K::KEY_0) + (w[0] - '0'));
        return true;
    }
    return false;
}

const char* typeName(SettingsStore::Type t) {
    switch (t) {
    case SettingsStore::Type::Bool: return "bool";
    case SettingsStore::Type::Int: return "int";
    case SettingsStore::Type::Double: return "double";
    case SettingsStore::Type::String: return "string";
    // cmdGet deals with Type::None before it asks for a name, so it does not pass this null on for
    // a missing key.
    default: return nullptr;
    }
}

}  // namespace

ScriptDriver::ScriptDriver() { registerBuiltins(); }

ScriptDriver::~ScriptDriver() = default;

// An empty name or an empty handler is ignored. An existing name is replaced, built-ins included,
// since both kinds share one map.
void ScriptDriver::registerCommand(const std::string& name, Handler handler) {
    if (name.empty() || !handler) return;
    commands_[name] = std::move(handler);
}

bool ScriptDriver::hasCommand(const std::string& name) const { return commands_.count(name) > 0; }

// Whichever limit is reached first makes cmdSettle give up: frames run, or seconds of real time.
void ScriptDriver::setSettleLimits(int maxFrames, double maxRealSeconds) {
    settleMaxFrames_ = maxFrames;
    settleMaxReal_ = maxRealSeconds;
}

void ScriptDriver::registerBuiltins() {
    // Wraps a member function as a handler. The wrapper keeps this driver's address, so the
    // handlers are valid only while the driver lives and stays where it is.
    auto bind = [this](std::string (ScriptDriver::*m)(const CommandLine&)) {
        return [this, m](const CommandLine& c) { return (this->*m)(c); };
    };
    // The four touch commands share one handler, which reads the command word to decide which
    // phases to send.
    for (const char* n : {"tap", "down", "move", "up"}) commands_[n] = bind(&ScriptDriver::cmdTouch);
    commands_["swipe"] = bind(&ScriptDriver::cmdSwipe);
    commands_["key"] = bind(&ScriptDriver::cmdKey);
    commands_["step"] = bind(&ScriptDriver::cmdStep);
    commands_["settle"] = bind(&ScriptDriver::cmdSettle);
    commands_["scene"] = bind(&ScriptDriver::cmdScene);
    commands_["tree"] = bind(&ScriptDriver::cmdTree);
    commands_["get"] = bind(&ScriptDriver::cmdGet);
    commands_["set"] = bind(&ScriptDriver::cmdSet);
    commands_["del"] = bind(&ScriptDriver::cmdDel);
    commands_["calls"] = bind(&ScriptDriver::cmdCalls);
    commands_["callback"] = bind(&ScriptDriver::cmdCallback);
    commands_["event"] = bind(&ScriptDriver::cmdEvent);
    commands_["clock"] = bind(&ScriptDriver::cmdClock);
    commands_["seed"] = bind(&ScriptDriver::cmdSeed);
    commands_["shot"] = bind(&ScriptDriver::cmdShot);
    commands_["quit"] = bind(&ScriptDriver::cmdQuit);
    commands_["help"] = bind(&ScriptDriver::cmdHelp);
    commands_["memory"] = [](const CommandLine& c) { return c.size() == 1 ? memoryReport() : usage("memory"); };
    // The messages shown to the player: system dialogs (recorded headless) and in-game ones.
    commands_["messages"] = [](const CommandLine& c) {
        if (c.size() > 2 || (c.size() == 2 && c[1] != "clear")) return usage("messages [clear]");
        JsonReply r;
        r.key("messages");
        r.writer().StartArray();
        for (const MessageBox::Record& m : MessageBox::recorded()) {
            r.writer().StartObject();
            r.writer().Key("kind");
            JsonReply::writeString(r.writer(), m.kind);
            r.writer().Key("title");
            JsonReply::writeString(r.writer(), m.title);
            r.writer().Key("message");
            JsonReply::writeString(r.writer(), m.message);
            r.writer().EndObject();
        }
        r.writer().EndArray();
        // Clearing waits until the records are in the reply, so `messages clear` returns what it
        // removes.
        if (c.size() == 2) MessageBox::clearRecorded();
        return r.str();
    };
}

// An empty result means that no answer is due, and run prints nothing for it; errors come back as
// JSON text.
std::string ScriptDriver::execute(const std::string& line) {
    // A comment is skipped before it is split, so whatever it holds gets no answer.
    const size_t first = line.find_first_not_of(" \t\r\n");
    if (first == std::string::npos || line[first] == '#') return "";
    CommandLine cmd;
    std::string error;
    if (!parseCommandLine(line, cmd, error)) return JsonReply::error(error);
    if (cmd.size() == 0) return "";
    return dispatch(cmd);
}

// Expects at least one word, which execute has checked.
std::string ScriptDriver::dispatch(const CommandLine& cmd) {
    auto it = commands_.find(cmd[0]);
    if (it == commands_.end()) return JsonReply::error("unknown command: " + cmd[0]);
    std::string answer;
    // A failing game handler must not end the script.
    try {
        answer = it->second(cmd);
    } catch (const std::exception& e) {
        return JsonReply::error(cmd[0] + ": " + e.what());
    } catch (...) {
        return JsonReply::error(cmd[0] + ": failed");
    }
    // Registered handlers may return any text, so it is parsed before it is passed on; a reader of
    // the output can count on an object with a boolean "ok".
    if (!isAnswerObject(answer)) return JsonReply::error(cmd[0] + ": handler gave no JSON answer");
    return answer;
}

// Returns how many answers were not "ok":true; a failed command does not stop the script. The quit
// flag is tested before the next read, so lines after `quit` stay in the stream.
int ScriptDriver::run(std::istream& in, std::ostream& out) {
    int failures = 0;
    std::string line;
    while (!quit_ && std::getline(in, line)) {
        std::string answer = execute(line);
        if (answer.empty()) continue;
        if (!answerIsOk(answer)) ++failures;
        out << answer << '\n';
        // Flushed per answer so that a program on the other end of a pipe can wait for it before
        // sending its next command.
        out.flush();
        // Tested after the answer is written, so the command that ended the game still gets its
        // reply.
        if (Director::getInstance()->hasEnded()) break;
    }
    return failures;
}

void ScriptDriver::stepFrame() {
    // The main loop receives the fixed step frame_, not measured time, so a slow machine does not
    // change how far the game moves per frame. With nobody listening for durations, the timing is
    // skipped.
    if (!frameLog_ && !frameObserver_) return Director::getInstance()->mainLoop(frame_);
    auto t0 = std::chrono::steady_clock::now();
    Director::getInstance()->mainLoop(frame_);
    // Measures the real cost of the frame on the steady clock, apart from the game's own Clock.
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    if (frameLog_) frameLog_->push_back(ms);
    if (frameObserver_) frameObserver_(ms);
}

std::string ScriptDriver::cmdTouch(const CommandLine& c) {
    const std::string& name = c[0];
    double x, y;
    // The size test comes first because it guards c[1] and c[2]; x and y are set once both parses
    // have succeeded.
    if (c.size() != 3 || !parseDoubleWord(c[1], x) || !parseDoubleWord(c[2], y))
        return usage((name + " X Y").c_str());
    Vec2 p{float(x), float(y)};
    EventDispatcher* d = dispatcher();
    // Each touch phase is dispatched by its own frame, as from a real screen.
    if (name == "tap" || name == "down") {
        // Touch id 0 is used throughout, so `down`, `move` and `up` given as separate commands
        // continue the same finger.
        d->touchBegan(0, p);
        stepFrame();
    }
    if (name == "move") {
        d->touchMoved(0, p);
        stepFrame();
    }
    if (name == "tap" || name == "up") {
        d->touchEnded(0, p);
        stepFrame();
    }
    // `tap` passes through both the began and the ended branch, hence two frames; the other three
    // run one.
    return JsonReply().field("frames", name == "tap" ? 2 : 1).str();
}

std::string ScriptDriver::cmdSwipe(const CommandLine& c) {
    double v[4];
    long long steps = 10;
    bool ok = c.size() == 5 || c.size() == 6;
    // Stops at the first bad number, and does not run at all on a wrong word count, so c is not
    // read past its end.
    for (int i = 0; ok && i < 4; ++i) ok = parseDoubleWord(c[size_t(i + 1)], v[i]);
    if (ok && c.size() == 6) ok = parseIntWord(c[5], steps) && steps >= 1 && steps <= 10000;
    if (!ok) return usage("swipe X1 Y1 X2 Y2 [STEPS]");
    EventDispatcher* d = dispatcher();
    Vec2 a{float(v[0]), float(v[1])}, b{float(v[2]), float(v[3])};
    d->touchBegan(0, a);
    stepFrame();
    // Starts at 1 because the touch already began at the first point. `swipe 0 0 100 0 4` moves to
    // 25, 50, 75 and 100, then lifts at 100.
    for (long long i = 1; i <= steps; ++i) {
        float t = float(i) / float(steps);
        d->touchMoved(0, a + (b - a) * t);
        stepFrame();
    }
    d->touchEnded(0, b);
    stepFrame();
    // The two extra frames are those of the touch beginning and ending.
    return JsonReply().field("frames", steps + 2).str();
}

std::string ScriptDriver::cmdKey(const CommandLine& c) {
    EventKeyboard::KeyCode code;
    if (c.size() != 2) return usage("key back|backspace|enter|LETTER");
    if (!keyCodeFor(c[1], code)) return JsonReply::error("key: unknown key " + c[1]);
    EventDispatcher* d = dispatcher();
    // Press and release get a frame each, so code that looks at the key state once a frame can see
    // it held.
    d->keyPressed(code);
    stepFrame();
    d->keyReleased(code);
    stepFrame();
    return JsonReply().field("frames", 2).str();
}

std::string ScriptDriver::cmdStep(const CommandLine& c) {
    double seconds;
    // The upper limit bounds how many frames one command can run.
    if (c.size() != 2 || !parseDoubleWord(c[1], seconds) || seconds < 0 || seconds > 86400)
        return usage("step SECONDS");
    // Rounds to the nearest whole frame. With a frame_ of 1/60, `step 0.5` would run 30 frames and
    // `step 0.001` none.
    long long frames = std::llround(seconds / frame_);
    // The end is checked before each frame, so none runs once the director has ended; the answer
    // then carries "ended".
    for (long long i = 0; i < frames && !Director::getInstance()->hasEnded(); ++i) stepFrame();
    JsonReply r;
    r.field("frames", frames);
    r.key("time");
    JsonReply::writeNumber(r.writer(), Clock::getInstance().now());
    r.field("totalFrames", (long long)Director::getInstance()->getTotalFrames());
    if (Director::getInstance()->hasEnded()) r.field("ended", true);
    return r.str();
}

std::string ScriptDriver::cmdSettle(const CommandLine& c) {
    if (c.size() != 1) return usage("settle");
    // Frames keep running (timers such as retry delays may be what the work waits for); while
    // only workers are busy each frame also waits a moment of real time, so the game's clock
    // does not race far ahead of a slow download.
    int frames = 0;
    // The time limit is real time from the steady clock, since the game's Clock may be virtual and
    // move only as frames run.
    auto start = std::chrono::steady_clock::now();
    // Both conditions are needed: a worker may be busy with nothing queued yet, and queued work
    // may remain when no worker is busy.
    while (MainQueue::tasksInFlight() > 0 || !MainQueue::empty()) {
        double waited = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        // Checked before each frame, so at most settleMaxFrames_ frames run. Giving up is an error
        // answer that carries the frames run and the tasks left.
        if (frames >= settleMaxFrames_ || waited > settleMaxReal_) {
            JsonReply r(false);
            r.field("error", std::string("settle: work still pending"));
            r.field("frames", frames);
            r.field("tasksInFlight", MainQueue::tasksInFlight());
            return r.str();
        }
        stepFrame();
        ++frames;
        // The pause is skipped when something is queued, because the next frame can deal with that
        // at once.
        if (MainQueue::tasksInFlight() > 0 && MainQueue::empty())
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return JsonReply().field("frames", frames).str();
}

std::string ScriptDriver::cmdScene(const CommandLine& c) {
    if (c.size() != 1) return usage("scene");
    Scene* s = Director::getInstance()->getRunningScene();
    if (!s) return JsonReply::error("no running scene");
    return JsonReply().field("class", s->getClassName()).field("tag", s->getTag()).field("name", s->getName()).str();
}

std::string ScriptDriver::cmdTree(const CommandLine& c) {
    if (c.size() > 2) return usage("tree [NAME]");
    Node* root = Director::getInstance()->getRunningScene();
    if (!root) return JsonReply::error("no running scene");
    // Without a name this is the running scene and cannot be null, so the fallback and the error
    // below read c[1] only when it was given.
    Node* node = c.size() == 2 ? findNodeByName(root, c[1]) : root;
    // Above the scene: messages and toasts in the director's notification node.
    Node* above = Director::getInstance()->getNotificationNode();
    // The scene is searched first, so a node there hides one of the same name above it. Plain
    // `tree` does not include the notification node.
    if (!node && above) node = findNodeByName(above, c[1]);
    if (!node) return JsonReply::error("tree: no node named " + c[1]);
    JsonReply r;
    r.key("tree");
    writeNodeTree(r.writer(), node);
    return r.str();
}

std::string ScriptDriver::cmdGet(const CommandLine& c) {
    if (c.size() != 2) return usage("get KEY");
    SettingsStore* s = SettingsStore::getInstance();
    const std::string& key = c[1];
    JsonReply r;
    r.field("key", key);
    SettingsStore::Type t = s->typeOfKey(key);
    // A missing key is a successful answer with null type and value, so asking for one does not
    // count as a failure in run.
    if (t == SettingsStore::Type::None) {
        r.nullField("type").nullField("value");
        return r.str();
    }
    r.field("type", typeName(t));
    // The getter follows the stored type, so the value appears in JSON as it was set: a number
    // unquoted, a string quoted. The default case is String, as None has already returned.
    switch (t) {
    case SettingsStore::Type::Bool: r.field("value", s->getBoolForKey(key)); break;
    case SettingsStore::Type::Int: r.field("value", s->getInteger64ForKey(key)); break;
    case SettingsStore::Type::Double: r.field("value", s->getDoubleForKey(key)); break;
    default: r.field("value", s->getStringForKey(key)); break;
    }
    return r.str();
}

std::string ScriptDriver::cmdSet(const CommandLine& c) {
    // Only a string may leave out its value: `set name string` stores an empty one, because
    // rest(3) is then "".
    if (c.size() < 3 || (c.size() < 4 && c[2] != "string")) return usage("set KEY bool|int|double|string VALUE");
    SettingsStore* s = SettingsStore::getInstance();
    const std::string& key = c[1];
    const std::string& type = c[2];
    // Takes the whole tail, so `set lives int 5 6` yields "5 6" and fails the integer parse
    // instead of dropping the 6.
    const std::string value = c.rest(3);
    if (type == "bool") {
        if (value == "true" || value == "1")
            s->setBoolForKey(key, true);
        else if (value == "false" || value == "0")
            s->setBoolForKey(key, false);
        else
            return JsonReply::error("set: bool VALUE is true or false");
    } else if (type == "int") {
        long long v;
        if (!parseIntWord(value, v)) return JsonReply::error("set: not an integer: " + value);
        s->setInteger64ForKey(key, v);
    } else if (type == "double" || type == "float") {
        double v;
        if (!parseDoubleWord(value, v)) return JsonReply::error("set: not a number: " + value);
        s->setDoubleForKey(key, v);
    } else if (type == "string") {
        s->setStringForKey(key, value);
    } else {
        return JsonReply::error("set: TYPE is one of bool int double string");
    }
    // Flushing within the command lets a write failure reach the script that caused it. The
    // in-memory store has already been given the new value by then.
    if (!s->flush()) return JsonReply::error("set: the settings store could not write");
    // `float` is accepted as another word for double and reported under the name that `get` uses.
    return JsonReply().field("key", key).field("type", type == "float" ? "double" : type).str();
}

std::string ScriptDriver::cmdDel(const CommandLine& c) {
    if (c.size() != 2) return usage("del KEY");
    SettingsStore* s = SettingsStore::getInstance();
    // Asked before the deletion, since afterwards it could not be told. Deleting a missing key
    // succeeds with "existed" false.
    bool existed = s->hasKey(c[1]);
    s->deleteValueForKey(c[1]);
    if (!s->flush()) return JsonReply::error("del: the settings store could not write");
    return JsonReply().field("key", c[1]).field("existed", existed).str();
}

std::string ScriptDriver::cmdCalls(const CommandLine& c) {
    if (c.size() > 2 || (c.size() == 2 && c[1] != "clear")) return usage("calls [clear]");
    if (!hooks_) return JsonReply::error("calls: no recording platform");
    // A second word can only be "clear" after the check above, so the word count alone gives the
    // flag.
    return hooks_->calls(c.size() == 2);
}

std::string ScriptDriver::cmdCallback(const CommandLine& c) {
    if (c.size() < 2) return usage("callback NAME [ARGS...]");
    if (!hooks_) return JsonReply::error("callback: no recording platform");
    // Arguments are passed as separate unquoted words; with none, from(2) gives an empty list.
    return hooks_->callback(c[1], c.from(2));
}

std::string ScriptDriver::cmdEvent(const CommandLine& c) {
    if (c.size() < 2) return usage("event NAME [DATA]");
    // Listeners get the data as the game's own senders give it: a NUL-terminated const char*
    // (null when none was given), valid during the dispatch only.
    const std::string data = c.rest(2);
    // The pointer leads into the local data string, so a listener that needs the text later must
    // copy it. `event test.color 255 0 0` sends "255 0 0", while an explicit "" sends an empty
    // string, not null.
    dispatcher()->dispatchCustomEvent(c[1], c.size() > 2 ? const_cast<char*>(data.c_str()) : nullptr);
    return JsonReply().field("event", c[1]).str();
}

std::string ScriptDriver::cmdClock(const CommandLine& c) {
    Clock& clock = Clock::getInstance();
    double v = 0;
    // Dates stay within years 1 to 9999, where every date routine of the game is defined.
    constexpr double kFirst = -62135596800.0, kLast = 253402300799.0;
    // A bad number or a negative advance fails its branch and falls through to the usage message;
    // the bare command changes nothing and reports the current state.
    if (c.size() == 3 && c[1] == "set" && parseDoubleWord(c[2], v)) {
        if (v < kFirst || v > kLast) return JsonReply::error("clock: EPOCH_SECONDS must lie in years 1 to 9999");
        clock.setWallTime(v);
    } else if (c.size() == 3 && c[1] == "advance" && parseDoubleWord(c[2], v) && v >= 0) {
        // The sum is tested before the clock moves, so a refused advance leaves the time as it
        // was. Since v is not negative, only the upper limit needs checking.
        if (clock.wallTime() + v > kLast) return JsonReply::error("clock: that would pass the year 9999");
        clock.advanceWall(v);
    } else if (c.size() != 1) {
        return usage("clock [set EPOCH_SECONDS | advance SECONDS]");
    }
    JsonReply r;
    r.key("wallTime");
    JsonReply::writeNumber(r.writer(), clock.wallTime());
    r.key("now");
    JsonReply::writeNumber(r.writer(), clock.now());
    r.field("virtual", clock.isVirtual());
    return r.str();
}

std::string ScriptDriver::cmdSeed(const CommandLine& c) {
    uint32_t n;
    // Signs and values above 4294967295 are refused, not wrapped, so the seed in the answer is the
    // one typed.
    if (c.size() != 2 || !parseUintWord(c[1], n)) return usage("seed N (0 .. 4294967295)");
    Random::seed(n);
    return JsonReply().field("seed", n).str();
}

std::string ScriptDriver::cmdShot(const CommandLine& c) {
    if (c.size() != 2) return usage("shot FILE.png");
    // desktop/main.cpp installs this handler only when the offscreen surface could be made, so a
    // run on the null renderer ends here.
    if (!shot_) return JsonReply::error("shot: no offscreen renderer in this run");
    if (!shot_(c[1])) return JsonReply::error("shot: could not write " + c[1]);
    return JsonReply().field("file", c[1]).str();
}

std::string ScriptDriver::cmdQuit(const CommandLine& c) {
    if (c.size() != 1) return usage("quit");
    // Only raises the flag; run still writes this answer and stops before it reads another line.
    quit_ = true;
    return JsonReply().field("quit", true).str();
}

std::string ScriptDriver::cmdHelp(const CommandLine&) {
    JsonReply r;
    r.key("commands");
    r.writer().StartArray();
    // Read from the live map, so commands registered by the game are listed with the built-ins.
    for (const auto& [name, h] : commands_) JsonReply::writeString(r.writer(), name);
    r.writer().EndArray();
    return r.str();
}

}  // namespace eng

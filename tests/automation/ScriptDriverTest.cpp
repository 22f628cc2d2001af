// ScriptDriverTest.cpp: the driver in-process: extensions, hooks, shots, settle, custom events.
#include <cstring>
#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include <atomic>
#include <chrono>
#include <sstream>
#include <thread>

#include "engine/automation/AutomationHooks.h"
#include "engine/automation/ScriptDriver.h"
#include "engine/core/Clock.h"
#include "engine/core/Director.h"
#include "engine/core/EventCustom.h"
#include "engine/core/EventDispatcher.h"
#include "engine/core/MainQueue.h"
#include "engine/core/Scene.h"
#include "engine/services/MessageBox.h"

using namespace eng;

namespace {

// These tests hand command lines straight to a ScriptDriver in the same process and parse the JSON
// it returns, one line through execute or a whole stream through run. The fixture gives each test
// a new driver and a new scene on the virtual clock, and tests plug in their own commands, hooks
// and shot handler. The clock, director, main queue and message box are shared by the whole
// process, so state left in them can reach the next test.
rapidjson::Document parse(const std::string& line) {
    rapidjson::Document d;
    d.Parse(line.c_str());
    return d;
}

// True only for a JSON object whose "ok" is true. The order of the checks matters, as members may
// only be looked up on an object. A refused command, broken JSON and an empty answer all give
// false, so tests that must tell these apart parse the answer themselves.
bool ok(const std::string& line) {
    auto d = parse(line);
    return !d.HasParseError() && d.IsObject() && d.HasMember("ok") && d["ok"].GetBool();
}

class DriverTest : public ::testing::Test {
protected:
    void SetUp() override {
        Clock::getInstance().setVirtual(true);
        Director::getInstance()->runWithScene(Scene::create());
        // One frame up front puts the scene on stage, so the first command already finds it
        // running.
        driver.stepFrame();
    }
    ScriptDriver driver;
};

// Stands in for the platform side: it starts with two recorded calls and remembers the last
// callback so the test can inspect it.
class FakeHooks : public AutomationHooks {
public:
    std::string calls(bool clear) override {
        // The reply is built before clearing, so "calls clear" still reports 2 and only the next
        // "calls" reports 0.
        std::string out = JsonReply().field("count", int(recorded.size())).str();
        if (clear) recorded.clear();
        return out;
    }
    std::string callback(const std::string& name, const std::vector<std::string>& args) override {
        lastName = name;
        lastArgs = args;
        // The name "broken" yields text that is no JSON, to see how the driver treats a hook's bad
        // answer.
        return name == "broken" ? std::string("not json") : JsonReply::ok();
    }
    std::vector<std::string> recorded{"a", "b"};
    std::string lastName;
    std::vector<std::string> lastArgs;
};

}  // namespace

TEST_F(DriverTest, RegisteredCommandsRunAndBadHandlersBecomeErrors) {
    driver.registerCommand("echo", [](const CommandLine& c) { return JsonReply().field("said", c.rest(1)).str(); });
    driver.registerCommand("garbage", [](const CommandLine&) { return std::string("{oops"); });
    // The return type is spelled out because a body that only throws would otherwise be deduced as
    // void.
    driver.registerCommand("thrower", [](const CommandLine&) -> std::string { throw std::runtime_error("bad"); });
    // Valid JSON but without "ok", which breaks the rule for answers just as much as unreadable
    // text does.
    driver.registerCommand("nook", [](const CommandLine&) { return std::string("{\"value\":1}"); });
    // rest(1) is the original text after the command word, so the double space survives.
    EXPECT_EQ(parse(driver.execute("echo hello  there"))["said"].GetString(), std::string("hello  there"));
    for (const char* line : {"garbage", "thrower", "nook"}) {
        auto d = parse(driver.execute(line));
        // The answer itself must parse even when the handler's text did not: the driver replaces
        // it with an error of its own.
        ASSERT_FALSE(d.HasParseError()) << line;
        EXPECT_FALSE(d["ok"].GetBool()) << line;
    }
    EXPECT_TRUE(driver.hasCommand("echo"));
    EXPECT_TRUE(ok(driver.execute("scene")));
}

TEST_F(DriverTest, CallsAndCallbacksGoToTheHooks) {
    // Without hooks the command is an error, not an empty list.
    EXPECT_FALSE(ok(driver.execute("calls")));
    FakeHooks hooks;
    driver.setHooks(&hooks);
    EXPECT_EQ(parse(driver.execute("calls"))["count"].GetInt(), 2);
    EXPECT_EQ(parse(driver.execute("calls clear"))["count"].GetInt(), 2);
    EXPECT_EQ(parse(driver.execute("calls"))["count"].GetInt(), 0);
    EXPECT_FALSE(ok(driver.execute("calls everything")));
    EXPECT_TRUE(ok(driver.execute("callback onVideo \"a b\" 3")));
    EXPECT_EQ(hooks.lastName, "onVideo");
    // Quotes group words into one argument and are removed; the number arrives as text.
    EXPECT_EQ(hooks.lastArgs, (std::vector<std::string>{"a b", "3"}));
    EXPECT_FALSE(ok(driver.execute("callback broken")));
    // The hooks object dies with the test body, before the fixture's driver, so the driver must
    // let go of the pointer first.
    driver.setHooks(nullptr);
}

TEST_F(DriverTest, ShotUsesTheHandler) {
    // Until a handler is set, a shot can only fail. Later the handler's false is what turns into
    // an error answer.
    EXPECT_FALSE(ok(driver.execute("shot a.png")));
    std::string asked;
    driver.setShotHandler([&](const std::string& f) {
        asked = f;
        return f != "fail.png";
    });
    EXPECT_TRUE(ok(driver.execute("shot a.png")));
    EXPECT_EQ(asked, "a.png");
    EXPECT_FALSE(ok(driver.execute("shot fail.png")));
}

TEST_F(DriverTest, EventPassesTheDataAsTheGamesSendersDo) {
    // The game's listeners read a NUL-terminated const char*, null when there is no data.
    std::string got = "untouched";
    bool gotNull = false;
    int calls = 0;
    Director::getInstance()->getEventDispatcher()->addCustomEventListener("probe", [&](EventCustom* e) {
        ++calls;
        const char* data = static_cast<const char*>(e->getUserData());
        gotNull = data == nullptr;
        // strnlen bounds the read to 64 bytes in case the terminator is missing.
        got = data ? std::string(data, strnlen(data, 64)) : "";
    });
    EXPECT_TRUE(ok(driver.execute("event probe some data here")));
    EXPECT_EQ(got, "some data here");
    EXPECT_FALSE(gotNull);
    EXPECT_TRUE(ok(driver.execute("event probe")));
    EXPECT_TRUE(gotNull);
    // An event nobody listens to is still ok; the call count of 2 below shows that it did not
    // reach the probe.
    EXPECT_TRUE(ok(driver.execute("event other")));
    EXPECT_EQ(calls, 2);
}

TEST_F(DriverTest, SettleWaitsForWorkersAndRunsTheirCompletions) {
    std::atomic<bool> done{false};
    // Counted before the thread starts. Otherwise settle could look first, find nothing pending
    // and return at once.
    MainQueue::beginTask();
    std::thread worker([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        // The new task begins before the old one ends, so the count goes 1, 2, 1, 0 and never
        // touches 0 while work remains. Ending first would let settle stop too early.
        MainQueue::post([&] {
            // A completion that starts one more piece of work, as a retry or a chained load.
            MainQueue::beginTask();
            MainQueue::post([&] {
                done = true;
                MainQueue::endTask();
            });
            MainQueue::endTask();
        });
    });
    auto d = parse(driver.execute("settle"));
    // Joined before the fatal check, since leaving the test with a running std::thread object
    // would end the process.
    worker.join();
    ASSERT_TRUE(d["ok"].GetBool());
    EXPECT_TRUE(done);
    // The second completion is posted while the first one runs, so it takes a further frame.
    EXPECT_GE(d["frames"].GetInt(), 2);
    EXPECT_EQ(MainQueue::tasksInFlight(), 0);
    EXPECT_EQ(parse(driver.execute("settle"))["frames"].GetInt(), 0) << "nothing pending, no frames";
}

TEST_F(DriverTest, SettleGivesUpWithAnError) {
    // Tight limits, so that giving up takes a moment and not the normal waiting time.
    driver.setSettleLimits(10, 0.05);
    MainQueue::beginTask();  // never ends
    auto d = parse(driver.execute("settle"));
    EXPECT_FALSE(d["ok"].GetBool());
    EXPECT_EQ(d["tasksInFlight"].GetInt(), 1);
    // The queue is shared, so it is cleared before another test uses it.
    MainQueue::clear();
}

TEST_F(DriverTest, RunStopsAtQuitAndCountsFailures) {
    std::istringstream in("scene\nbogus\n\n# note\nquit\nscene\n");
    std::ostringstream out;
    // The return value counts failed commands, here only "bogus". The answers are for scene, bogus
    // and quit; the blank line and the note give none, and the last scene is never run.
    EXPECT_EQ(driver.run(in, out), 1);
    EXPECT_TRUE(driver.quitRequested());
    std::istringstream lines(out.str());
    int n = 0;
    for (std::string l; std::getline(lines, l);) ++n;
    EXPECT_EQ(n, 3);
}

// Answers must be valid UTF-8 whatever bytes the command held: ill-formed sequences become
// U+FFFD, well-formed ones pass unchanged.
TEST(AnswerUtf8, IllFormedSequencesAreReplaced) {
    const std::string R = "\xEF\xBF\xBD";
    // Replacement goes byte by byte: C0 AF, a two-byte spelling of the slash 2F, gives two marks,
    // as neither byte can stand alone. F4 8F BF BF is U+10FFFF and passes, while F4 90 80 80 would
    // be U+110000 and gives four. The "lone continuation" literal is split in two because the hex
    // escape would otherwise swallow the b.
    struct Case {
        const char* what;
        std::string in, out;
    } cases[] = {
        {"ascii", "abc", "abc"},
        {"two-byte", "\xC3\xA9", "\xC3\xA9"},
        {"three-byte", "\xE2\x82\xAC", "\xE2\x82\xAC"},
        {"four-byte", "\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80"},
        {"last code point", "\xF4\x8F\xBF\xBF", "\xF4\x8F\xBF\xBF"},
        {"overlong slash", "\xC0\xAF", R + R},
        {"overlong three-byte", "\xE0\x80\xAF", R + R + R},
        {"overlong four-byte", "\xF0\x80\x80\xAF", R + R + R + R},
        {"surrogate", "\xED\xA0\x80", R + R + R},
        {"above U+10FFFF", "\xF4\x90\x80\x80", R + R + R + R},
        {"F5 lead", "\xF5\x80\x80\x80", R + R + R + R},
        {"lone continuation", "a\x80" "b", "a" + R + "b"},
        {"cut short", "\xE2\x82", R + R},
    };
    for (const Case& c : cases) EXPECT_EQ(cleanUtf8(c.in), c.out) << c.what;
}

TEST_F(DriverTest, EveryAnswerIsValidUtf8) {
    for (const char* bad : {"\xC0\xAF", "\xED\xA0\x80", "\xF4\x90\x80\x80", "\xF0\x80\x80\xAF"}) {
        // An unknown command's name is repeated in the error, which is how raw input bytes can get
        // into an answer.
        const std::string answer = driver.execute(std::string("nosuch") + bad);
        for (size_t i = 0; i < answer.size();) {
            const size_t n = utf8SequenceLength(answer, i);
            // A length of 0 marks an ill-formed sequence. The check has to be fatal, because
            // adding 0 would loop for ever.
            ASSERT_GT(n, 0u) << "byte " << i << " of " << answer;
            i += n;
        }
        EXPECT_NE(answer.find("\xEF\xBF\xBD"), std::string::npos);
    }
}

TEST_F(DriverTest, CommentsGetNoAnswerWhateverTheyHold) {
    // Comments are recognised before the line is split into words, so an open quote inside one is
    // no error. Leading spaces and tabs are allowed.
    for (const char* line : {"# plain", "   # indented", "# an \"unbalanced quote", "#\"", "\t#x \\"})
        EXPECT_EQ(driver.execute(line), "") << line;
    EXPECT_FALSE(ok(driver.execute("scene \"open")));  // outside a comment it is still an error
}

TEST_F(DriverTest, ClockRefusesDatesOutsideTheCalendarAndKeepsAnswering) {
    ASSERT_TRUE(ok(driver.execute("clock set 1700000000")));
    // Each refused command must leave the clock as it was, which the exact comparison below
    // confirms. 1e12 is a finite number but lies past the last accepted second, 253402300799.
    for (const char* line : {"clock set 1e305", "clock set -1e305", "clock set 1e12", "clock advance 1e305"})
        EXPECT_FALSE(ok(driver.execute(line))) << line;
    const std::string after = driver.execute("clock");
    ASSERT_TRUE(ok(after)) << after;
    EXPECT_EQ(parse(after)["wallTime"].GetDouble(), 1700000000.0);
    EXPECT_TRUE(ok(driver.execute("clock set 253402300799")));
    EXPECT_TRUE(ok(driver.execute("clock"))) << "the last second of year 9999 is still answered";
}

TEST_F(DriverTest, MessagesReportWhatThePlayerWasShown) {
    MessageBox::setHeadless(true);
    // Messages recorded by earlier tests would otherwise add to the count below.
    MessageBox::clearRecorded();
    MessageBox::show("No Levels!", "No Levels found");
    const std::string a = driver.execute("messages");
    ASSERT_TRUE(ok(a)) << a;
    auto d = parse(a);
    // Fatal, because indexing an empty array is not allowed.
    ASSERT_EQ(d["messages"].Size(), 1u);
    EXPECT_STREQ(d["messages"][0]["title"].GetString(), "No Levels!");
    EXPECT_STREQ(d["messages"][0]["message"].GetString(), "No Levels found");
    EXPECT_STREQ(d["messages"][0]["kind"].GetString(), "alert");
    EXPECT_TRUE(ok(driver.execute("messages clear")));
    EXPECT_EQ(parse(driver.execute("messages"))["messages"].Size(), 0u);
    EXPECT_FALSE(ok(driver.execute("messages all")));
}

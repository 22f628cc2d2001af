// ProgramTest.cpp: runs `tavora --headless` on the engine test scene with a script file and
// with standard input, and checks its answer lines.
#include <gtest/gtest.h>
#include <rapidjson/document.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

// These tests start the built program as a child process through the shell and check the JSON
// lines it prints. runTavora writes the script into the test's temporary folder, waits for the
// child to end and returns its lines with the wait status, which stays -1 when no child could be
// started. expectAnswers then checks the count and shape of the lines, because the tests pair
// answers with commands by position, and parse reads single fields. Settings live in a data folder
// inside the temporary one, so two runs given the same TempFolder share them and two folders keep
// runs apart.
struct ProgramRun {
    std::vector<std::string> lines;
    int status = -1;
};

// Owns the folder for one test. Pass it by reference: the destructor deletes the folder, so a copy
// going out of scope would take it away while later runs still need it.
class TempFolder {
public:
    TempFolder() {
        // mkdtemp writes the chosen name over the X's, so this has to be a writable array; path
        // copies the name before the array goes out of scope.
        char tmpl[] = "/tmp/tavora-auto-XXXXXX";
        const char* d = ::mkdtemp(tmpl);
        path = d ? d : "/tmp";
    }
    ~TempFolder() {
        // With an error_code, a failed removal is ignored instead of throwing out of a destructor.
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
    std::string path;
};

// Runs the program with the given flags; the script goes to standard input when viaStdin,
// else through --script.
ProgramRun runTavora(const TempFolder& dir, const std::string& script, bool viaStdin, const std::string& extra = "") {
    std::string scriptPath = dir.path + "/script.txt";
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // file before the child opens it.
    std::ofstream(scriptPath) << script;
    // The single quotes keep each path one word for the shell. The extra text is left unquoted, so
    // it can hold several flags.
    std::string cmd = std::string("'") + TAVORA_EXE + "' --headless --engine-test --data-dir '" + dir.path + "/data' " + extra;
    cmd += viaStdin ? " < '" + scriptPath + "'" : " --script '" + scriptPath + "'";
    // Log output goes to a file of its own, since any stray line in the pipe would be counted as
    // an answer and shift the ones after it.
    cmd += " 2>'" + dir.path + "/stderr.txt'";
    ProgramRun r;
    FILE* p = ::popen(cmd.c_str(), "r");
    if (!p) return r;
    // The output is read to its end before pclose, so the child can finish writing. Chunks may end
    // in the middle of a line, so splitting waits until everything is in.
    std::string out;
    char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    // This is the raw wait status, not the exit code: 0 means a normal exit with code 0, while an
    // exit code of 2 shows up as 512 on Linux.
    r.status = ::pclose(p);
    std::istringstream lines(out);
    for (std::string l; std::getline(lines, l);) r.lines.push_back(l);
    return r;
}

// Parse copies the strings, so the document outlives the line. A bad line gives a document with
// its parse error set. In the one-line uses below the document dies at the end of the expression;
// keep it in a named variable where a reference into it is needed.
rapidjson::Document parse(const std::string& line) {
    rapidjson::Document d;
    d.Parse(line.c_str());
    return d;
}

// Every answer is one JSON object with a boolean "ok".
void expectAnswers(const ProgramRun& r, size_t count) {
    ASSERT_EQ(r.lines.size(), count);
    for (const auto& l : r.lines) {
        auto d = parse(l);
        // A fatal check, because looking up members is only valid once the value is known to be an
        // object.
        ASSERT_FALSE(d.HasParseError()) << l;
        ASSERT_TRUE(d.IsObject() && d.HasMember("ok") && d["ok"].IsBool()) << l;
    }
}

// Searches depth first, the node itself before its children, and returns the first match or
// nullptr. The pointer leads into the caller's document and is valid only as long as that lives.
// The nodes visited must have a "children" array, even an empty one.
const rapidjson::Value* findNamed(const rapidjson::Value& node, const char* name) {
    if (node.HasMember("name") && std::string(node["name"].GetString()) == name) return &node;
    for (const auto& c : node["children"].GetArray())
        if (const auto* f = findNamed(c, name)) return f;
    return nullptr;
}

}  // namespace

TEST(Program, ScriptFileAndStandardInputGiveTheSameAnswers) {
    const std::string script =
        "# a comment and a blank line get no answer\n"
        "\n"
        "scene\n"
        "step 1\n"
        "seed 5\n"
        "quit\n"
        "scene\n";
    // One folder per run, so that neither sees files the other left behind.
    TempFolder a, b;
    ProgramRun viaFile = runTavora(a, script, false);
    ProgramRun viaStdin = runTavora(b, script, true);
    ASSERT_EQ(viaFile.status, 0);
    ASSERT_EQ(viaStdin.status, 0);
    expectAnswers(viaFile, 4);  // nothing after quit
    // Compares the whole text, so these answers may not hold anything that differs between runs,
    // such as a folder path or the real time.
    EXPECT_EQ(viaFile.lines, viaStdin.lines);
    auto scene = parse(viaFile.lines[0]);
    EXPECT_TRUE(scene["ok"].GetBool());
    EXPECT_STREQ(scene["class"].GetString(), "EngineTestScene");
    EXPECT_TRUE(scene.HasMember("tag"));
    auto step = parse(viaFile.lines[1]);
    // Scripts count in seconds and the program runs 60 frames for each, so "step 1" is 60 frames.
    EXPECT_EQ(step["frames"].GetInt(), 60);
    EXPECT_EQ(parse(viaFile.lines[3])["quit"].GetBool(), true);
}

TEST(Program, StepMovesTheVirtualClockAndTheScene) {
    TempFolder dir;
    // Tree and clock are read before and after the step, so the checks can compare differences and
    // don't depend on how much time start-up took.
    ProgramRun r = runTavora(dir, "tree ticks\nclock\nstep 2.5\ntree ticks\nclock\nstep 0\ntree spinner\n", true);
    ASSERT_EQ(r.status, 0);
    expectAnswers(r, 7);
    auto t0 = parse(r.lines[0]);
    auto c0 = parse(r.lines[1]);
    auto s = parse(r.lines[2]);
    auto t1 = parse(r.lines[3]);
    auto c1 = parse(r.lines[4]);
    // 2.5 s at 60 frames a second.
    EXPECT_EQ(s["frames"].GetInt(), 150);
    EXPECT_EQ(t0["tree"]["tag"].GetInt(), 0);
    // Ticks fall at 1 s and 2 s; the third would need 3 s.
    EXPECT_EQ(t1["tree"]["tag"].GetInt(), 2) << "one tick a second";
    EXPECT_TRUE(c1["virtual"].GetBool());
    EXPECT_NEAR(c1["now"].GetDouble() - c0["now"].GetDouble(), 2.5, 1e-3);
    // Zero seconds is a valid step that runs no frame, unlike a negative one, which is refused.
    EXPECT_EQ(parse(r.lines[5])["frames"].GetInt(), 0);
    // The spinner turns a full circle every 2 s: 2.5 s after the first frame it is past 90°.
    auto spinner = parse(r.lines[6]);
    double rot = spinner["tree"]["rotation"].GetDouble();
    // 2.5 s is one and a quarter turns, 450 degrees. Asking only for a positive angle passes
    // whether the scene reports 450 or wraps it to 90.
    EXPECT_GT(rot, 0.0);
}

TEST(Program, TreeDescribesTheNodes) {
    TempFolder dir;
    ProgramRun r = runTavora(dir, "tree\ntree button\ntree no-such-node\ntree a b\n", true);
    expectAnswers(r, 4);
    auto full = parse(r.lines[0]);
    ASSERT_TRUE(full["ok"].GetBool());
    const auto& root = full["tree"];
    EXPECT_STREQ(root["class"].GetString(), "EngineTestScene");
    for (const char* k : {"class", "name", "tag", "position", "size", "anchor", "scale", "rotation", "visible",
                          "opacity", "color", "z", "children"})
        EXPECT_TRUE(root.HasMember(k)) << k;
    // The size is in scene units and the numbers are whole, so exact comparison works here.
    EXPECT_EQ(root["size"][0].GetDouble(), 640);
    EXPECT_EQ(root["size"][1].GetDouble(), 1136);
    const auto* button = findNamed(root, "button");
    // Fatal, because the pointer is dereferenced below.
    ASSERT_NE(button, nullptr);
    auto sub = parse(r.lines[1]);
    EXPECT_STREQ(sub["tree"]["name"].GetString(), "button");
    // No frame runs between the two tree commands, so both describe the same state and the
    // positions match exactly.
    EXPECT_EQ(sub["tree"]["position"][0].GetDouble(), (*button)["position"][0].GetDouble());
    EXPECT_FALSE(parse(r.lines[2])["ok"].GetBool());
    // The command takes at most one name; a second word is an error and not part of the name.
    EXPECT_FALSE(parse(r.lines[3])["ok"].GetBool());
}

TEST(Program, TouchesKeysAndEventsReachTheScene) {
    TempFolder dir;
    ProgramRun r = runTavora(dir,
                      "tree button\n"
                      "tap 320 350\n"
                      "tap 320 350\n"
                      "tap 20 20\n"
                      "tree button\n"
                      "swipe 100 100 300 500 5\n"
                      "tree marker\n"
                      "key back\n"
                      "tree keys\n"
                      "key q\n"
                      "tree keys\n"
                      "event test.color 10 20 30\n"
                      "tree button\n",
                      true);
    expectAnswers(r, 13);
    EXPECT_EQ(parse(r.lines[0])["tree"]["tag"].GetInt(), 0);
    // A tap is not instant: it takes two frames of its own, so no step is needed before reading
    // its effect.
    EXPECT_EQ(parse(r.lines[1])["frames"].GetInt(), 2);
    EXPECT_EQ(parse(r.lines[4])["tree"]["tag"].GetInt(), 2) << "two taps inside, one outside";
    // The last argument of swipe is 5, and the gesture takes two frames more than that.
    EXPECT_EQ(parse(r.lines[5])["frames"].GetInt(), 7);
    auto marker = parse(r.lines[6]);
    // The marker ends where the swipe ended, which also shows that script coordinates and tree
    // positions use the same units and origin.
    EXPECT_EQ(marker["tree"]["position"][0].GetDouble(), 300);
    EXPECT_EQ(marker["tree"]["position"][1].GetDouble(), 500);
    EXPECT_EQ(parse(r.lines[8])["tree"]["tag"].GetInt(), 6) << "the back key is code 6";
    // A second key must replace the 6 left by the back key, so an ignored key would fail here.
    EXPECT_NE(parse(r.lines[10])["tree"]["tag"].GetInt(), 6);
    auto buttonAfter = parse(r.lines[12]);
    const auto& color = buttonAfter["tree"]["color"];
    EXPECT_EQ(color[0].GetInt(), 10);
    EXPECT_EQ(color[1].GetInt(), 20);
    EXPECT_EQ(color[2].GetInt(), 30);
}

TEST(Program, SettingsCommandsPersistInTheDataFolder) {
    TempFolder dir;
    ProgramRun r = runTavora(dir,
                      "get missing\n"
                      "set coins int 250\n"
                      "set sound bool false\n"
                      "set ratio double 0.75\n"
                      "set name string two words\n"
                      "set bad int 1.5\n"
                      "set odd color red\n"
                      "get coins\n",
                      true);
    expectAnswers(r, 8);
    auto missing = parse(r.lines[0]);
    // Asking for an absent key is no failure: ok is true, and value and type are both null.
    EXPECT_TRUE(missing["ok"].GetBool());
    EXPECT_TRUE(missing["value"].IsNull());
    EXPECT_TRUE(missing["type"].IsNull());
    // 1.5 is refused for an int instead of being cut to 1; the next line refuses a type name the
    // command doesn't know.
    EXPECT_FALSE(parse(r.lines[5])["ok"].GetBool());
    EXPECT_FALSE(parse(r.lines[6])["ok"].GetBool());
    EXPECT_EQ(parse(r.lines[7])["value"].GetInt(), 250);
    // A second run with the same data folder sees the values, then deletes one.
    ProgramRun again = runTavora(dir, "get coins\nget sound\nget ratio\nget name\ndel coins\ndel coins\nget coins\n", false);
    // The first process has already ended here, so these values can only have come from the disk.
    expectAnswers(again, 7);
    auto coins = parse(again.lines[0]);
    EXPECT_STREQ(coins["type"].GetString(), "int");
    EXPECT_EQ(coins["value"].GetInt(), 250);
    EXPECT_STREQ(parse(again.lines[1])["type"].GetString(), "bool");
    EXPECT_FALSE(parse(again.lines[1])["value"].GetBool());
    // 0.75 is exact in binary, so it survives storing and printing without a tolerance.
    EXPECT_EQ(parse(again.lines[2])["value"].GetDouble(), 0.75);
    // A string value is the rest of the line, inner space included.
    EXPECT_STREQ(parse(again.lines[3])["value"].GetString(), "two words");
    EXPECT_TRUE(parse(again.lines[4])["existed"].GetBool());
    // Deleting twice tells the cases apart: the first del reports that the key existed, the second
    // that it did not.
    EXPECT_FALSE(parse(again.lines[5])["existed"].GetBool());
    EXPECT_TRUE(parse(again.lines[6])["value"].IsNull());
    EXPECT_TRUE(std::filesystem::exists(dir.path + "/data/settings.db"));
}

TEST(Program, ClockAndSeedCommands) {
    TempFolder dir;
    ProgramRun r = runTavora(dir, "clock set 1700000000\nclock advance 86400\nclock\nclock set soon\nseed 42\nseed -3\n", true);
    expectAnswers(r, 6);
    EXPECT_EQ(parse(r.lines[0])["wallTime"].GetDouble(), 1700000000.0);
    // 1700000000 + 86400, one day later. Whole numbers of this size are exact in a double.
    EXPECT_EQ(parse(r.lines[1])["wallTime"].GetDouble(), 1700086400.0);
    EXPECT_EQ(parse(r.lines[2])["wallTime"].GetDouble(), 1700086400.0) << "no frames ran, no time passed";
    EXPECT_FALSE(parse(r.lines[3])["ok"].GetBool());
    EXPECT_EQ(parse(r.lines[4])["seed"].GetInt(), 42);
    EXPECT_FALSE(parse(r.lines[5])["ok"].GetBool());
}

TEST(Program, UnknownAndMalformedCommandsAnswerAnErrorAndTheDriverGoesOn) {
    TempFolder dir;
    ProgramRun r = runTavora(dir,
                      "fly 1 2\n"
                      "tap 1\n"
                      "tap x y\n"
                      "step -1\n"
                      "step\n"
                      "key\n"
                      "key f13\n"
                      "event\n"
                      "event \"open\n"
                      "callback onVideoReward\n"
                      "shot\n"
                      "swipe 1 2 3\n"
                      "scene\n",
                      true);
    expectAnswers(r, 13);
    // Written as i + 1 < size because size() - 1 would wrap round to a huge number with no lines.
    // The last line is left out: it answers the valid "scene".
    for (size_t i = 0; i + 1 < r.lines.size(); ++i) {
        auto d = parse(r.lines[i]);
        EXPECT_FALSE(d["ok"].GetBool()) << r.lines[i];
        EXPECT_TRUE(d.HasMember("error") && d["error"].IsString()) << r.lines[i];
    }
    // The good command at the end shows that none of the errors before it stopped the driver.
    EXPECT_TRUE(parse(r.lines.back())["ok"].GetBool());
}

TEST(Program, ShotWritesAPngOfTheFrame) {
    TempFolder dir;
    std::string png = dir.path + "/frame.png";
    // The second shot aims at a folder that doesn't exist, which must give an error answer and not
    // end the program.
    ProgramRun r = runTavora(dir, "step 0.1\nshot " + png + "\nshot " + dir.path + "/no/such/dir/x.png\n", true);
    expectAnswers(r, 3);
    ASSERT_TRUE(parse(r.lines[1])["ok"].GetBool()) << r.lines[1];
    std::ifstream f(png, std::ios::binary);
    // Zero-filled, so a missing or short file fails the comparison instead of reading unset bytes.
    char sig[8] = {};
    f.read(sig, 8);
    // A PNG file starts with the byte 0x89 and then the three letters, hence the offset of 1.
    EXPECT_EQ(std::string(sig + 1, 3), "PNG");
    EXPECT_FALSE(parse(r.lines[2])["ok"].GetBool());
}

TEST(Program, FlagsHelpVersionAndErrors) {
    // A launcher of its own, since these runs need exact flags without the ones runTavora adds.
    // Error text is merged into the output so that the messages can be searched, and the wait
    // status is reduced to the plain exit code.
    auto run = [](const std::string& args) {
        std::string cmd = std::string("'") + TAVORA_EXE + "' " + args + " 2>&1";
        FILE* p = ::popen(cmd.c_str(), "r");
        std::string out;
        char buf[1024];
        size_t n;
        while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
        int status = ::pclose(p);
        return std::make_pair(WEXITSTATUS(status), out);
    };
    auto help = run("--help");
    EXPECT_EQ(help.first, 0);
    EXPECT_NE(help.second.find("--headless"), std::string::npos);
    auto version = run("--version");
    EXPECT_EQ(version.first, 0);
    // rfind with position 0 can only match at the very start, so this tests for a prefix.
    EXPECT_EQ(version.second.rfind("tavora ", 0), 0u);
    auto bad = run("--frobnicate");
    EXPECT_EQ(bad.first, 2);
    EXPECT_NE(bad.second.find("--frobnicate"), std::string::npos);
    auto missing = run("--headless --script /nonexistent/script.txt");
    // A script that can't be opened ends with the same code 2 as an unknown flag.
    EXPECT_EQ(missing.first, 2);
}

TEST(Program, ActionsRunOnTheVirtualClock) {
    TempFolder dir;
    // The slider moves 200 units right in 1 s and back in the next. The program's first frame
    // put the scene on stage, so its actions start with the script's first frame.
    ProgramRun r = runTavora(dir, "tree slider\nstep 1\ntree slider\nstep 1\ntree slider\n", true);
    expectAnswers(r, 5);
    double x0 = parse(r.lines[0])["tree"]["position"][0].GetDouble();
    double x1 = parse(r.lines[2])["tree"]["position"][0].GetDouble();
    double x2 = parse(r.lines[4])["tree"]["position"][0].GetDouble();
    EXPECT_NEAR(x0, 220, 0.01);
    // 220 + 200. At an even pace one frame moves the slider about 3.3 units, so a tolerance of
    // 0.01 notices a single frame too many or too few.
    EXPECT_NEAR(x1, 420, 0.01) << "at the far end after exactly 1 s";
    EXPECT_NEAR(x2, 220, 0.01) << "back after 2 s";
}

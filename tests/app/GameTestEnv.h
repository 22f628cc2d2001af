// GameTestEnv.h: a fresh resource folder, writable folder and settings store for one game test.
#pragma once
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "app/FirebaseManager.h"
#include "app/GameConfig.h"
#include "app/GameEvents.h"
#include "app/MpbGame.h"
#include "app/SceneHooks.h"
#include "content/LevelCache.h"
#include "content/PuzzleHelper.h"
#include "content/format/Scramble.h"
#include "engine/core/Clock.h"
#include "engine/core/MainQueue.h"
#include "engine/services/FileUtils.h"
#include "engine/services/MessageBox.h"
#include "engine/services/SettingsStore.h"
#include "platform/PlatformBridge.h"
#include "platform/PlatformSide.h"
#include "platform/RecordingPlatform.h"

// One posted custom event; text is the user data read as a C string (empty when none).
struct PostedEvent {
    std::string name;
    std::string text;
    bool hasData = false;
};

// Each test gets its own temporary tree, and the singletons that outlive a test are pointed at it.
// SetUp clears what an earlier test may have left in the queue, platform log, scene hooks and
// config, then starts recording posted events. TearDown drops the instances and closes the store
// before deleting the tree.
class GameTest : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp overwrites the X characters in place, so the template has to be a writable array
        // and not a string literal.
        char tmpl[] = "/tmp/tavora-game-XXXXXX";
        const char* d = ::mkdtemp(tmpl);
        ASSERT_NE(d, nullptr);
        root = std::string(d) + "/";
        res = root + "res/";
        data = root + "data/";
        auto* fu = eng::FileUtils::getInstance();
        fu->createDirectory(res + "puzzles");
        fu->createDirectory(data);
        fu->setResourceRoot(res);
        fu->setSearchPaths({});
        fu->setWritablePath(data);
        ASSERT_TRUE(eng::SettingsStore::getInstance()->open(data + "settings.db"));
        eng::MessageBox::setHeadless(true);
        eng::MessageBox::clearRecorded();
        // A task still queued by an earlier test would otherwise run in this one.
        eng::MainQueue::clear();
        // A virtual clock with a fixed wall time gives time-dependent code the same readings on
        // every run.
        eng::Clock::getInstance().setVirtual(true);
        eng::Clock::getInstance().setWallTime(1700000000.0);
        setPlatformSide(nullptr);
        installBridgeCallbacks();  // as the program does at start
        platform().clear();
        platform().script = RecordingPlatform::Script{};
        SceneHooks::get().requests.clear();
        SceneHooks::get().runningSceneTag = nullptr;
        GameConfig::getInstance().resetToDefaults();
        // The lambda captures this, so TearDown has to remove the observer before the fixture goes
        // away.
        observer = GameEvents::addObserver([this](const std::string& name, const void* ud) {
            PostedEvent e{name, "", ud != nullptr};
            // User data must be a null-terminated string. The text is copied, so the record does
            // not depend on the poster's buffer. Null data and an empty string both give an empty
            // text; hasData tells them apart.
            if (ud) e.text = static_cast<const char*>(ud);
            events.push_back(e);
        });
        writeCatalogue(R"([{"id":"popculture","title":"Pop Culture","desc":"Trends","img":"popculture"},
                          {"id":"movies","title":"Movies","desc":"Films","img":"movies"},
                          {"id":"80s","title":"The 80s","desc":"Retro","img":"eighties"},
                          {"id":"food","title":"Food","desc":"Yum"},
                          {"id":"social","title":"Social","desc":"Friends","img":"social"}])");
    }

    void TearDown() override {
        // Removed first, so nothing posted by the steps below reaches the fixture.
        GameEvents::removeObserver(observer);
        PuzzleHelper::destroyInstance();
        content::LevelCache::shared().invalidate("");
        MpbGame::destroyInstance();
        FirebaseManager::destroyInstance();
        eng::SettingsStore::getInstance()->close();
        eng::MainQueue::clear();
        // The error_code overload keeps a failed delete from throwing out of the teardown.
        std::error_code ec;
        std::filesystem::remove_all(root, ec);
    }

    static RecordingPlatform& platform() { return RecordingPlatform::shared(); }
    static eng::SettingsStore* store() { return eng::SettingsStore::getInstance(); }

    void writeCatalogue(const std::string& json) {
        eng::FileUtils::getInstance()->writeStringToFile(json, res + "puzzles/categories.json");
    }
    // Writes a scrambled level file for a packaged category.
    void writeLevels(const std::string& id, const std::string& json) {
        eng::FileUtils::getInstance()->writeStringToFile(content::scrambled(json), res + "puzzles/en_" + id + ".json");
    }
    void writeRaw(const std::string& path, const std::string& bytes) {
        // The path needs a slash: the folder is what stands before the last one, so "/a/b.json"
        // creates "/a".
        eng::FileUtils::getInstance()->createDirectory(path.substr(0, path.rfind('/')));
        ASSERT_TRUE(eng::FileUtils::getInstance()->writeStringToFile(bytes, path)) << path;
    }

    int countEvents(const std::string& name) const {
        int n = 0;
        for (auto& e : events)
            if (e.name == name) ++n;
        return n;
    }
    // Searches from the newest event back and returns null when there is none. The pointer refers
    // into events, so the next posted event or a clear can invalidate it.
    const PostedEvent* lastEvent(const std::string& name) const {
        for (auto it = events.rbegin(); it != events.rend(); ++it)
            if (it->name == name) return &*it;
        return nullptr;
    }

    std::string root, res, data;
    std::vector<PostedEvent> events;
    int observer = 0;
};

// A level of n words named W0, W1, ... (enough for counting).
inline std::string levelOfWords(int n) {
    // Numbers start at 1 while names start at 0: n = 2 gives W0 with number 1 and W1 with number
    // 2. n = 0 gives an empty array.
    std::string s = "[";
    for (int i = 0; i < n; ++i) {
        if (i) s += ",";
        s += R"({"word":"W)" + std::to_string(i) + R"(","number":)" + std::to_string(i + 1) +
             R"(,"row":1,"column":1,"orientation":"across","hint-type":"text","hint-text":"clue"})";
    }
    return s + "]";
}

// Ten levels; level i has words[i] words.
inline std::string tenLevels(const std::vector<int>& words) {
    std::string s = "[";
    for (int i = 0; i < 10; ++i) {
        if (i) s += ",";
        // A short list is filled up with levels of 8 words: {3, 5} gives 3, 5 and then eight times
        // 8. Entries after the tenth are ignored.
        s += levelOfWords(i < static_cast<int>(words.size()) ? words[i] : 8);
    }
    return s + "]";
}

// LevelCacheTest.cpp: parsed level files kept while their files stay as they were.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "content/LevelCache.h"
#include "content/format/Scramble.h"
#include "engine/services/FileUtils.h"

namespace {

// These tests write real scrambled files into a temporary folder, load them through a LevelCache
// and watch parses() and size() to tell a kept entry from a fresh read. The date of a file
// matters: one written just now is parsed again on every load, so write() sets it back an hour
// unless told otherwise. Each test gets its own cache and folder, so the counters start from zero.
class LevelCacheTest : public ::testing::Test {
protected:
    void SetUp() override {
        char tmpl[] = "/tmp/tavora-levels-XXXXXX";
        ASSERT_NE(::mkdtemp(tmpl), nullptr);
        dir = std::string(tmpl) + "/";
    }
    void TearDown() override {
        // Cleanup ignores errors, so a folder that can't be removed doesn't throw.
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
    // A scrambled file of one level holding one word, written as the game writes files and
    // dated an hour back (a packaged or long-installed file).
    std::string write(const std::string& name, const std::string& word, bool old = true) {
        const std::string path = dir + name;
        // The name may include a subfolder, which has to exist before the file is written.
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        // EXPECT and not ASSERT, since a fatal check can't be used in a function that returns a
        // value.
        EXPECT_TRUE(eng::FileUtils::getInstance()->writeStringToFile(
            content::scrambled("[[{\"word\":\"" + word + "\"}]]"), path));
        if (old) {
            struct timespec times[2];
            ::clock_gettime(CLOCK_REALTIME, &times[0]);
            times[0].tv_sec -= 3600;
            // The two entries are the access and the modification time, in that order; both get
            // the same old date.
            times[1] = times[0];
            EXPECT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
        }
        return path;
    }
    // Null becomes "(none)", so a failed load shows up as a wrong word and not as a crash.
    static std::string wordOf(const std::shared_ptr<const content::LevelText>& l) {
        return l ? l->doc[0][0]["word"].GetString() : "(none)";
    }

    content::LevelCache cache;
    std::string dir;
};

TEST_F(LevelCacheTest, AnUnchangedFileIsParsedOnce) {
    const std::string path = write("a.json", "EMU");
    auto first = cache.load(path);
    auto again = cache.load(path);
    EXPECT_EQ(wordOf(first), "EMU");
    // Both loads share one object; an equal copy would not be enough.
    EXPECT_EQ(first.get(), again.get());
    EXPECT_EQ(cache.parses(), 1u);
}

TEST_F(LevelCacheTest, AChangedFileIsReadAgain) {
    // Each change as the game makes it: a rename over the file (new inode), also with the
    // old date and size an unpacked archive could keep, or written only just now.
    const std::string path = write("a.json", "EMU");
    ASSERT_EQ(wordOf(cache.load(path)), "EMU");
    // Both words have three letters, so the file size can't give the change away.
    write("a.json", "OWL");
    EXPECT_EQ(wordOf(cache.load(path)), "OWL");
    write("a.json", "YAK", false);
    EXPECT_EQ(wordOf(cache.load(path)), "YAK");
    write("a.json", "GNU", false);
    EXPECT_EQ(wordOf(cache.load(path)), "GNU");
    EXPECT_EQ(wordOf(cache.load(path)), "GNU");
    // EMU, OWL and YAK cost one parse each and GNU two, as its second load finds the file still
    // too new to have been kept.
    EXPECT_EQ(cache.parses(), 5u) << "a file written just now is not kept";
}

TEST_F(LevelCacheTest, InvalidateForgetsAFolderAndOnlyIt) {
    const std::string a = write("space/en_space.json", "EMU");
    const std::string b = write("spaceship/en_spaceship.json", "OWL");
    cache.load(a);
    cache.load(b);
    // Given without a final slash, so a plain prefix comparison would also drop "spaceship".
    cache.invalidate(dir + "space");
    EXPECT_EQ(cache.size(), 1u);
    cache.load(b);
    EXPECT_EQ(cache.parses(), 2u) << "a sibling whose name starts the same stays";
    cache.load(a);
    EXPECT_EQ(cache.parses(), 3u);
    cache.invalidate("");
    // An empty folder name drops everything.
    EXPECT_EQ(cache.size(), 0u);
}

TEST_F(LevelCacheTest, KeepsTheMostRecentFewFiles) {
    std::vector<std::string> paths;
    // The <= makes one file more than the cache can hold.
    for (size_t i = 0; i <= content::LevelCache::kCapacity; ++i)
        paths.push_back(write("f" + std::to_string(i) + ".json", "W" + std::to_string(i)));
    cache.load(paths[0]);
    for (size_t i = 1; i < paths.size(); ++i) {
        cache.load(paths[i]);
        // With room for three, the loads run 0, 1, 0, 2, 0, 3, 0: when file 3 needs a place, file
        // 1 is the one unused for longest.
        cache.load(paths[0]);  // in use, so never the one dropped
    }
    EXPECT_EQ(cache.size(), content::LevelCache::kCapacity);
    // Taken here so that the next loads can be judged by the difference: none for kept files, one
    // for the dropped file.
    const size_t parses = cache.parses();
    cache.load(paths[0]);
    cache.load(paths.back());
    EXPECT_EQ(cache.parses(), parses);
    cache.load(paths[1]);
    EXPECT_EQ(cache.parses(), parses + 1) << "the least recently used file was dropped";
}

TEST_F(LevelCacheTest, MissingAndBadFilesGiveNothingAndAreNotKept) {
    const std::string path = write("a.json", "EMU");
    ASSERT_TRUE(cache.load(path));
    std::filesystem::remove(path);
    EXPECT_EQ(cache.load(path), nullptr);
    // Loading a file that has gone also removes the entry kept from before.
    EXPECT_EQ(cache.size(), 0u);
    EXPECT_EQ(cache.load(""), nullptr);
    EXPECT_EQ(cache.load(dir), nullptr) << "a folder";
    eng::FileUtils::getInstance()->writeStringToFile("[[{\"word\":\"EMU\"}]]", path);  // not scrambled
    EXPECT_EQ(cache.load(path), nullptr);
    // The length of 7 is needed, four brackets, the NUL and two more characters; without it the
    // string would end at the NUL and hold a valid "[[]]".
    eng::FileUtils::getInstance()->writeStringToFile(content::scrambled(std::string("[[]]\0[1", 7)), path);
    EXPECT_EQ(cache.load(path), nullptr) << "a NUL inside the text";
    EXPECT_EQ(cache.size(), 0u);
}

}  // namespace

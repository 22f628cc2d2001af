// LevelBuilderTest.cpp: layouts are sound crosswords, deterministic, and honour fixed directions.
#include <gtest/gtest.h>

#include "content/format/CrosswordRules.h"
#include "tools/content/lib/Authoring.h"
#include "tools/content/lib/ContentBuild.h"
#include "tools/content/lib/LevelBuilder.h"

using namespace content;

namespace {

// Uses EXPECT because the ASSERT macros work only in functions that return void. After a failed
// load the test is marked as failed but goes on with whatever c holds.
AuthoredCategory fixture(const char* id) {
    AuthoredCategory c;
    std::string err;
    EXPECT_TRUE(loadAuthoredCategory(std::string(CONTENT_FIXTURES) + "/" + id + ".json", c, &err)) << err;
    return c;
}

// Checks each level in three ways: the board rules, the stored numbers against freshly computed
// ones, and the word lengths. All faults are reported without stopping, each with its level and
// word.
void expectSound(const std::string& id, const LevelFile& file) {
    for (size_t li = 0; li < file.levels.size(); ++li) {
        const auto placements = placementsOf(file.levels[li]);
        for (const auto& f : checkBoard(placements)) ADD_FAILURE() << id << " level " << li << " word " << f.word << ": " << f.message;
        const auto numbers = crosswordNumbers(placements);
        for (size_t wi = 0; wi < placements.size(); ++wi) {
            // Levels, placements and numbers run in parallel: the same index must mean the same
            // word in all three.
            EXPECT_EQ(file.levels[li][wi].number, numbers[wi]) << id << " level " << li << " word " << wi;
            const int len = static_cast<int>(placements[wi].letters.size());
            // Letters exclude spaces, so NEW YORK counts as 7. The limit is 8 letters across and
            // 10 down.
            EXPECT_LE(len, placements[wi].across ? 8 : 10);
        }
    }
}

TEST(LevelBuilder, EveryFixtureLevelIsASoundNumberedCrossword) {
    for (const char* id : {"sample", "music"}) {
        const AuthoredCategory c = fixture(id);
        const BuiltCategory b = buildCategory(c, PICTURE_PACKAGES);
        // Comes before the fatal size check, so the reason for a missing level is still printed
        // when the test stops there.
        for (const auto& f : b.failures) ADD_FAILURE() << id << " level " << f.level << ": " << f.message;
        ASSERT_EQ(b.file.levels.size(), 10u);
        for (size_t li = 0; li < 10; ++li) EXPECT_EQ(b.file.levels[li].size(), c.levels[li].words.size());
        expectSound(id, b.file);
    }
}

TEST(LevelBuilder, SameSeedGivesTheSameBytesAndAnotherSeedMovesWords) {
    AuthoredCategory c = fixture("sample");
    const std::string first = writeLevelFile(buildCategory(c, PICTURE_PACKAGES).file);
    EXPECT_EQ(writeLevelFile(buildCategory(c, PICTURE_PACKAGES).file), first);
    // The seed is the only input that changes, so any difference in the bytes comes from the
    // layout it leads to.
    c.seed += 1;
    EXPECT_NE(writeLevelFile(buildCategory(c, PICTURE_PACKAGES).file), first);
}

TEST(LevelBuilder, TutorialWordsKeepTheirDirection) {
    const BuiltCategory b = buildCategory(fixture("music"), PICTURE_PACKAGES);
    ASSERT_FALSE(b.file.levels.empty());
    const TutorialWords* t = tutorialWordsOf("music");
    ASSERT_NE(t, nullptr);
    const Level& level0 = b.file.levels[0];
    // Guards the two lookups below: the larger of both word indexes must lie inside the level.
    ASSERT_GT(level0.size(), static_cast<size_t>(std::max(t->across, t->down)));
    EXPECT_EQ(level0[static_cast<size_t>(t->across)].orientation, "across");
    EXPECT_EQ(level0[static_cast<size_t>(t->down)].orientation, "down");
}

TEST(LevelBuilder, FixedDirectionsAreHonouredForEveryWord) {
    LayoutRequest req;
    req.words = {"HOUSE", "OWL", "SEA", "LEAP", "PEN"};
    // Directions pair with words by index: HOUSE must go down and OWL across, while the rest are
    // free. The placements come back in the order of the request, so 0 and 1 are the same two
    // words.
    req.directions = {Direction::Down, Direction::Across, Direction::Any, Direction::Any, Direction::Any};
    const LayoutResult r = layoutLevel(req);
    ASSERT_TRUE(r.ok) << r.failure;
    EXPECT_FALSE(r.placements[0].across);
    EXPECT_TRUE(r.placements[1].across);
    EXPECT_TRUE(checkBoard(r.placements).empty());
}

TEST(LevelBuilder, SpacesTakeNoCell) {
    AuthoredCategory c;
    c.id = "spaces";
    c.levels.resize(1);
    for (const char* a : {"new york", "nose", "wax", "orb", "kit"}) {
        AuthoredWord w;
        w.answer = a;
        w.kind = "text";
        w.text = "clue";
        w.caption = "Test";
        c.levels[0].words.push_back(w);
    }
    // All the words have text clues, so the picture package path can be left empty.
    const BuiltCategory b = buildCategory(c, "");
    ASSERT_TRUE(b.failures.empty()) << b.failures[0].message;
    const LevelWord& ny = b.file.levels[0][0];
    EXPECT_EQ(ny.word, "NEW YORK");
    const auto p = placementsOf(b.file.levels[0]);
    EXPECT_EQ(p[0].letters.size(), 7u);
    EXPECT_TRUE(checkBoard(p).empty());
}

TEST(LevelBuilder, ImpossibleLevelNamesTheBlockingWord) {
    LayoutRequest req;
    req.words = {"HOUSE", "OWL", "SEA", "LEAP", "JIVY"};  // JIVY shares no letter with the rest
    // Caps the tries, since no number of them can place a word that crosses nothing.
    req.attempts = 30;
    const LayoutResult r = layoutLevel(req);
    ASSERT_FALSE(r.ok);
    // blockingWord and removable hold indexes into req.words, so 4 is JIVY.
    EXPECT_EQ(r.blockingWord, 4);
    EXPECT_NE(r.failure.find("'JIVY'"), std::string::npos) << r.failure;
    EXPECT_EQ(r.removable, std::vector<int>{4}) << r.failure;
}

TEST(LevelBuilder, WordLongerThanTheBoardIsRefusedAtOnce) {
    LayoutRequest req;
    req.words = {"HOUSE", "CROCODILES"};
    // CROCODILES has 10 letters, which fits down but not across, where 8 is the limit. It is the
    // fixed direction that makes the request impossible, so the failure text has to name it.
    req.directions = {Direction::Any, Direction::Across};
    const LayoutResult r = layoutLevel(req);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.blockingWord, 1);
    EXPECT_NE(r.failure.find("across"), std::string::npos) << r.failure;
}

}  // namespace

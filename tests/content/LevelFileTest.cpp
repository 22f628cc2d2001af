// LevelFileTest.cpp: level bytes unscrambled where they lie and parsed, good and bad.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "content/LevelFile.h"
#include "content/format/Scramble.h"

namespace {

// Level text is scrambled here and handed to the two parsers, which both undo the scrambling
// inside the caller's buffer. parseLevelBytes fills a document that owns its strings, so the
// buffer may be reused afterwards. parseLevelText leaves the strings inside the text of the
// LevelText, so text and document have to stay together.
std::vector<uint8_t> scrambledBytes(const std::string& json) {
    std::string s = content::scrambled(json);
    return std::vector<uint8_t>(s.begin(), s.end());
}

TEST(LevelFile, ParsesTheUnscrambledArrayInPlace) {
    const std::string json = R"([[{"word":"EMU","clue":"Big bird"}],[{"word":"OWL"}]])";
    std::vector<uint8_t> bytes = scrambledBytes(json);
    rapidjson::Document doc;
    ASSERT_TRUE(content::parseLevelBytes(bytes, doc));
    ASSERT_EQ(doc.Size(), 2u);
    EXPECT_STREQ(doc[0][0]["word"].GetString(), "EMU");
    EXPECT_STREQ(doc[0][0]["clue"].GetString(), "Big bird");
    // The buffer now holds the plain text; the document does not depend on it.
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), json);
    // Overwrites the buffer with zeros: a string still pointing into it would now read as empty
    // instead of "OWL".
    bytes.assign(bytes.size(), 0);
    EXPECT_STREQ(doc[1][0]["word"].GetString(), "OWL");
}

TEST(LevelFile, ParsesInSituWithItsStringsInTheText) {
    const std::string json = R"([[{"word":"EMU","clue":"Big bird"}],[{"word":"OWL"}]])";
    content::LevelText levels;
    const std::string s = content::scrambled(json);
    levels.text.assign(s.begin(), s.end());
    ASSERT_TRUE(content::parseLevelText(levels));
    ASSERT_EQ(levels.doc.Size(), 2u);
    const char* word = levels.doc[1][0]["word"].GetString();
    EXPECT_STREQ(word, "OWL");
    // Checks that the string's address lies inside the text, which a copied string would fail.
    EXPECT_TRUE(word >= levels.text.data() && word < levels.text.data() + levels.text.size());
    // Moving the pair keeps the strings: the text's buffer moves with it.
    content::LevelText moved = std::move(levels);
    EXPECT_STREQ(moved.doc[0][0]["clue"].GetString(), "Big bird");
}

TEST(LevelFile, RefusesWhatIsNotALevelArray) {
    // The flag says whether the bytes are scrambled first. The object and the cut text are, so
    // they fail on their content; the "not scrambled" row holds good JSON that unscrambling turns
    // into something unreadable.
    struct Case {
        const char* name;
        std::string bytes;
        bool scramble;
    } cases[] = {
        {"empty", "", false},
        {"an object", R"({"word":"EMU"})", true},
        {"cut short", R"([[{"word":"EM)", true},
        {"not scrambled", R"([[{"word":"EMU"}]])", false},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> bytes = c.scramble ? scrambledBytes(c.bytes) : std::vector<uint8_t>(c.bytes.begin(), c.bytes.end());
        // A new document for each case, so nothing carries over from the one before.
        rapidjson::Document doc;
        EXPECT_FALSE(content::parseLevelBytes(bytes, doc)) << c.name;
    }
}

}  // namespace

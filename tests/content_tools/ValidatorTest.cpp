// ValidatorTest.cpp: the validator accepts sound content and names the place of every fault.
#include <gtest/gtest.h>

#include <functional>

#include "TestUtil.h"
#include <rapidjson/document.h>

#include "content/format/LevelFile.h"
#include "tools/content/lib/Authoring.h"
#include "tools/content/lib/Validator.h"

using namespace content;

namespace {

// A failed load is recorded with EXPECT_TRUE, which does not stop the test, so the caller still
// gets the category as far as it was filled. It comes back by value: a case may break its copy
// without touching the next case's.
AuthoredCategory fixture(const char* id) {
    AuthoredCategory c;
    std::string err;
    EXPECT_TRUE(loadAuthoredCategory(std::string(CONTENT_FIXTURES) + "/" + id + ".json", c, &err)) << err;
    return c;
}

// Builds the text shown when an expectation fails, one described fault to a line. An empty list
// gives an empty string.
std::string listFaults(const std::vector<Fault>& faults) {
    std::string out;
    for (const auto& f : faults) out += f.describe() + "\n";
    return out;
}

// Category and level must match exactly, while the message need only contain the given part. Only
// -2 is a wildcard for the word; -1 is an ordinary value, the place of a fault that belongs to a
// whole level or category. Further faults in the list are ignored, since one breakage may well
// cause several.
bool hasFault(const std::vector<Fault>& faults, const std::string& category, int level, int word, const std::string& part) {
    for (const auto& f : faults)
        if (f.category == category && f.level == level && (word == -2 || f.word == word) &&
            f.message.find(part) != std::string::npos)
            return true;
    return false;
}

// The broken cases below start from these same two fixtures. They prove something only while the
// untouched fixtures are free of faults, so a failure here should be looked at first.
TEST(ValidateAuthored, FixturesHaveNoFault) {
    for (const char* id : {"sample", "music"}) {
        const auto faults = validateAuthored(fixture(id), PICTURE_PACKAGES);
        EXPECT_TRUE(faults.empty()) << listFaults(faults);
    }
}

// In every fixture level, words 0-4 are a text, lyrics, image, emojis and gif clue.
struct AuthoredCase {
    // Becomes the last part of the test's name, so it has to be unique within the suite and made
    // of characters that GoogleTest accepts there.
    const char* name;
    const char* fixture;
    // Changes the freshly loaded category in place, before it is validated.
    std::function<void(AuthoredCategory&)> breakIt;
    // Both count from 0. A level of -1 means the fault concerns the category, and a word of -1
    // that it concerns the level or category as a whole.
    int level, word;  // word -2: any
    const char* message;
};

class BrokenAuthored : public ::testing::TestWithParam<AuthoredCase> {};

// The expected category is read from cat.id after breakIt has run. A case that changes the id,
// such as BadId, therefore expects its fault under the new id, "Pop-Culture", and not under the
// fixture's name.
TEST_P(BrokenAuthored, IsReportedWithItsPlace) {
    const AuthoredCase& c = GetParam();
    AuthoredCategory cat = fixture(c.fixture);
    c.breakIt(cat);
    const auto faults = validateAuthored(cat, PICTURE_PACKAGES);
    EXPECT_TRUE(hasFault(faults, cat.id, c.level, c.word, c.message))
        << "expected level " << c.level << " word " << c.word << " '" << c.message << "', got:\n" << listFaults(faults);
}

// Gives the cases a short way to a word they want to change. The indexes are not checked, so they
// must exist in the fixture, and the reference must not be kept across a change to the size of
// either vector.
AuthoredWord& W(AuthoredCategory& c, int level, int word) {
    return c.levels[static_cast<size_t>(level)].words[static_cast<size_t>(word)];
}

// Each case makes one kind of change and names the place where it must be reported. The answer
// limits are tried just past their edge: "abcdefghijk" has 11 letters where 10 fit, and "abcdefgh
// ijklmnopq" has 8 + 9 = 17, one over 16, with the space left out of the count. The frame cases
// shrink pictures and frame times together when the number of frames is meant, and the times alone
// when the mismatch is meant.
INSTANTIATE_TEST_SUITE_P(
    Faults, BrokenAuthored,
    ::testing::Values(
        AuthoredCase{"BadId", "sample", [](AuthoredCategory& c) { c.id = "Pop-Culture"; c.source.clear(); }, -1, -1, "must be made of a-z"},
        AuthoredCase{"FileNameDiffersFromId", "sample", [](AuthoredCategory& c) { c.id = "other"; }, -1, -1, "must be named other.json"},
        AuthoredCase{"MissingFlag", "sample", [](AuthoredCategory& c) { W(c, 2, 2).pictures = {"flag:zz"}; }, 2, 2, "not a known flag"},
        AuthoredCase{"MissingEmoji", "sample", [](AuthoredCategory& c) { W(c, 3, 3).pictures[1] = "emoji:\xee\x80\x80"; }, 3, 3,
                     "has no Twemoji artwork"},
        AuthoredCase{"UnknownPictureScheme", "sample", [](AuthoredCategory& c) { W(c, 1, 2).pictures = {"photo:cat"}; }, 1, 2,
                     "must start with"},
        AuthoredCase{"AnswerTooLongForTheBoard", "sample", [](AuthoredCategory& c) { W(c, 4, 5).answer = "abcdefghijk"; }, 4, 5,
                     "at most 10 fit"},
        AuthoredCase{"AnswerOver16Letters", "sample", [](AuthoredCategory& c) { W(c, 4, 5).answer = "abcdefgh ijklmnopq"; }, 4, 5,
                     "more than 16 letters"},
        AuthoredCase{"AnswerWithDigits", "sample", [](AuthoredCategory& c) { W(c, 0, 0).answer = "r2d2"; }, 0, 0, "only letters"},
        AuthoredCase{"DoubleSpace", "sample", [](AuthoredCategory& c) { W(c, 0, 0).answer = "new  york"; }, 0, 0, "two spaces"},
        AuthoredCase{"GifWithOneFrame", "sample",
                     [](AuthoredCategory& c) { W(c, 5, 4).pictures.resize(1); W(c, 5, 4).frameTimes.resize(1); }, 5, 4, "2 to 8 pictures"},
        AuthoredCase{"FrameTimeTooLong", "sample", [](AuthoredCategory& c) { W(c, 6, 4).frameTimes[0] = 5.0; }, 6, 4, "outside 0.1 to 3.0"},
        AuthoredCase{"FrameTimesCount", "sample", [](AuthoredCategory& c) { W(c, 6, 4).frameTimes.pop_back(); }, 6, 4,
                     "one \"frame_times\" entry per picture"},
        AuthoredCase{"UnknownKind", "sample", [](AuthoredCategory& c) { W(c, 7, 0).kind = "video"; }, 7, 0, "unknown clue kind"},
        AuthoredCase{"NoDescription", "sample", [](AuthoredCategory& c) { W(c, 7, 3).describe.clear(); }, 7, 3, "\"describe\""},
        AuthoredCase{"LongCaption", "sample", [](AuthoredCategory& c) { W(c, 7, 1).caption = "far too many words here"; }, 7, 1,
                     "more than 3 words"},
        AuthoredCase{"DuplicateAnswer", "sample", [](AuthoredCategory& c) { W(c, 8, 1).answer = W(c, 8, 0).answer; }, 8, 1, "appears twice"},
        AuthoredCase{"NoGifInLevel", "sample", [](AuthoredCategory& c) {
                         // The clue becomes a complete text clue, with text and without pictures,
                         // so that what remains wrong is the level's lack of a gif. That is a
                         // fault of the level, hence word -1.
                         W(c, 9, 4).kind = "text"; W(c, 9, 4).text = "x"; W(c, 9, 4).pictures.clear(); }, 9, -1, "gif"},
        AuthoredCase{"NineLevels", "sample", [](AuthoredCategory& c) { c.levels.pop_back(); }, -1, -1, "9 levels instead of 10"},
        AuthoredCase{"TooFewWords", "sample", [](AuthoredCategory& c) { c.levels[3].words.resize(7); }, 3, -1, "instead of 8 to 14"},
        AuthoredCase{"LongAcrossTutorialWord", "music", [](AuthoredCategory& c) { W(c, 0, 7).answer = "tremendous"; }, 0, 7,
                     "more than 8 letters"},
        AuthoredCase{"TutorialLevelTooShort", "music", [](AuthoredCategory& c) { c.levels[0].words.resize(8); }, 0, -1,
                     "at least 9 words"}),
    [](const ::testing::TestParamInfo<AuthoredCase>& info) { return std::string(info.param.name); });

// A hand-made sound level: HOUSE, OWL, SEA, LEAP, PEN, NET, TOY, SKY (numbers 1 to 8).
Level soundLevel() {
    struct Row { const char* word; int row, col; bool across; const char* type; };
    // The words form one connected crossing. HOUSE fills row 1, columns 1 to 5; OWL goes down from
    // its O at column 2 and SEA from its S at column 4. LEAP in row 3 takes OWL's L and SEA's A,
    // and its P starts PEN. NET starts on PEN's N, TOY on NET's T, and SKY ends on TOY's Y at row
    // 7, column 7. Moving one word can break several crossings, and cases below rely on these
    // cells.
    const Row rows[] = {{"HOUSE", 1, 1, true, "text"}, {"OWL", 1, 2, false, "emojis"}, {"SEA", 1, 4, false, "image"},
                        {"LEAP", 3, 2, true, "gif"},   {"PEN", 3, 5, false, "text"},  {"NET", 5, 5, true, "text"},
                        {"TOY", 5, 7, false, "text"},  {"SKY", 7, 5, true, "text"}};
    Level level;
    int number = 1;
    for (const Row& r : rows) {
        LevelWord w;
        w.word = r.word;
        // Numbers follow the table's order, so a word's number is its index plus one. The
        // WrongNumber case depends on it: index 3 must be told that it "should be 4".
        w.number = number++;
        w.row = r.row;
        w.column = r.col;
        w.orientation = r.across ? "across" : "down";
        w.hintType = r.type;
        w.imageCategory = "Things";
        const std::string t = r.type;
        if (t == "text") w.hintText = "a clue";
        // Clues other than text carry a description, and text clues carry a hint text instead. The
        // description tests below count on this split.
        if (t != "text") w.description = std::string("a ") + r.word + " picture, told in words";
        if (t == "emojis") w.images = {"1f989.png", "1f333.png"};
        if (t == "image") w.images = {"flag_fr.png"};
        if (t == "gif") {
            w.images = {"1f438.png", "1f4a8.png"};
            // A gif's hint is a list of frame times instead of a text. It holds two times here,
            // one for each of the two pictures.
            w.hintTextIsArray = true;
            w.frameTimes = {0.5, 1.0};
        }
        // Marks the nine long-standing members as present, as if the level had been read from a
        // file. A built level is checked for missing members through these flags, which is why
        // MemberMissing clears a flag and leaves the value alone.
        w.has = {true, true, true, true, true, true, true, true, true};
        level.push_back(w);
    }
    return level;
}

// Ten equal levels in memory, and on disk the pictures they name. The folder lives as long as the
// object, so validation has to happen while the fixture is in scope.
struct BuiltFixture {
    content_test::TempDir dir;
    LevelFile file;
    BuiltFixture() {
        file.levels.assign(10, soundLevel());
        // Emoji clues look in emojis/, image and gif clues in images/. The files hold just the
        // letters "png": the validator is expected to ask whether a picture exists, not to decode
        // it.
        for (const char* p : {"emojis/1f989.png", "emojis/1f333.png", "images/flag_fr.png", "images/1f438.png", "images/1f4a8.png"})
            content_test::writeAll(dir.path / p, "png");
    }
};

// The id matters here. The same levels under "popculture" are faulty, because that category's
// first level must also hold the tutorial's words.
TEST(ValidateBuilt, SoundLevelsHaveNoFault) {
    BuiltFixture f;
    const auto faults = validateBuilt("sample", f.file, f.dir.path.string());
    EXPECT_TRUE(faults.empty()) << listFaults(faults);
}

struct BuiltCase {
    const char* name;
    // Handed to validateBuilt as it stands, and also the category under which the fault is
    // expected.
    const char* id;
    // Gets the picture folder as well as the levels, so that a case can break the files on disk.
    std::function<void(LevelFile&, const std::filesystem::path&)> breakIt;
    int level, word;
    const char* message;
};

class BrokenBuilt : public ::testing::TestWithParam<BuiltCase> {};

TEST_P(BrokenBuilt, IsReportedWithItsPlace) {
    const BuiltCase& c = GetParam();
    // A new fixture for each case, with its own folder, so a picture deleted by one case is still
    // there for the next.
    BuiltFixture f;
    c.breakIt(f.file, f.dir.path);
    const auto faults = validateBuilt(c.id, f.file, f.dir.path.string());
    EXPECT_TRUE(hasFault(faults, c.id, c.level, c.word, c.message))
        << "expected level " << c.level << " word " << c.word << " '" << c.message << "', got:\n" << listFaults(faults);
}

// The counterpart of W for built levels, where a level is itself the list of words. The indexes
// are again unchecked.
LevelWord& BW(LevelFile& f, int level, int word) {
    return f.levels[static_cast<size_t>(level)][static_cast<size_t>(word)];
}

// The tutorial cases change little or nothing, as the sound level does not fit "popculture": with
// 8 words it has no index 9, and swapping indexes 4 and 5 puts PEN, which lies down, where an
// across word is required. HOUSEBOATS, 10 letters from column 1, is already too long for a built
// level.
INSTANTIATE_TEST_SUITE_P(
    Faults, BrokenBuilt,
    ::testing::Values(
        // SKY one row lower: its Y sits under TOY's Y.
        BuiltCase{"TouchingLetters", "sample", [](LevelFile& f, auto&) { BW(f, 2, 7).row = 8; }, 2, -2, "touching letters"},
        BuiltCase{"RunWithoutWordStart", "sample",
                  [](LevelFile& f, auto&) {
                      // The copy of PEN keeps its direction, down. AT then fills rows 4 and 5 of
                      // column 3, right below the E of LEAP in row 3. The letters read E-A-T from
                      // a cell where no down word starts, and the fault is placed at index 8, the
                      // word just added.
                      LevelWord at = BW(f, 3, 4);
                      at.word = "AT"; at.row = 4; at.column = 3; at.number = 9;
                      f.levels[3].push_back(at);
                  },
                  3, 8, "has no word start at its first cell"},
        BuiltCase{"WordTooLong", "sample", [](LevelFile& f, auto&) { BW(f, 1, 0).word = "HOUSEBOATS"; }, 1, 0, "too long"},
        BuiltCase{"MissingPicture", "sample", [](LevelFile&, const std::filesystem::path& d) {
                      // The levels stay as they are and only the file goes. All ten levels use
                      // this picture; the case looks for the report at the first one, where SEA is
                      // word 2.
                      std::filesystem::remove(d / "images/flag_fr.png"); }, 0, 2, "flag_fr.png is missing"},
        BuiltCase{"EmojiPictureInTheWrongFolder", "sample", [](LevelFile& f, auto&) { BW(f, 4, 1).images = {"1f438.png"}; }, 4, 1,
                  "is missing"},
        BuiltCase{"BadId", "Bad-Id", [](LevelFile&, auto&) {}, -1, -1, "must be made of a-z"},
        BuiltCase{"WrongNumber", "sample", [](LevelFile& f, auto&) { BW(f, 5, 3).number = 9; }, 5, 3, "should be 4"},
        BuiltCase{"HintTypeIsCaseSensitive", "sample", [](LevelFile& f, auto&) { BW(f, 6, 2).hintType = "Image"; }, 6, 2,
                  "unknown hint-type"},
        BuiltCase{"GifWithOneFrame", "sample", [](LevelFile& f, auto&) {
                      // Both lists shrink together, so their sizes still agree and the number of
                      // frames is what is wrong.
                      BW(f, 7, 3).images.resize(1); BW(f, 7, 3).frameTimes.resize(1); }, 7, 3, "at least 2 frames"},
        BuiltCase{"GifFrameTimeZero", "sample", [](LevelFile& f, auto&) { BW(f, 7, 3).frameTimes[1] = 0; }, 7, 3, "outside 0.1"},
        BuiltCase{"MemberMissing", "sample", [](LevelFile& f, auto&) { BW(f, 8, 5).has.number = false; }, 8, 5, "lacks \"number\""},
        BuiltCase{"UnsafePictureName", "sample", [](LevelFile& f, auto&) { BW(f, 8, 2).images = {"../x.png"}; }, 8, 2,
                  "not a plain .png file name"},
        BuiltCase{"PictureWithoutDescription", "sample", [](LevelFile& f, auto&) { f.levels[3][2].description.clear(); }, 3, 2,
                  "needs an \"image-description\""},
        BuiltCase{"NineLevels", "sample", [](LevelFile& f, auto&) { f.levels.pop_back(); }, -1, -1, "9 levels"},
        BuiltCase{"TutorialWordMissing", "popculture", [](LevelFile&, auto&) {}, 0, 9, "tutorial word 9 is missing"},
        BuiltCase{"TutorialWordDirection", "popculture",
                  [](LevelFile& f, auto&) { std::swap(f.levels[0][4], f.levels[0][5]); }, 0, 5, "must lie across"}),
    [](const ::testing::TestParamInfo<BuiltCase>& info) { return std::string(info.param.name); });

// Members may be left out at this stage: parsing notes what was present in has, and judging it is
// left to the validator. A member of the wrong type, however, fails the parse.
TEST(LevelFileFormat, ParsesMembersAndRejectsWrongTypes) {
    LevelFile f;
    ASSERT_TRUE(parseLevelFile(R"([[{"word":"new york","number":3,"row":1,"column":2,"orientation":"Across",
        "hint-type":"gif","hint-text":[0.5,1],"image-category":"Cities","images":["a.png","b.png"]}]])", f));
    // A reference into f, so it is used up before f is parsed into again below.
    const LevelWord& w = f.levels[0][0];
    // The letters for the board are upper case and without the space, and "Across" counts as
    // across whatever its case. The hint type is stricter: "Image" is refused above.
    EXPECT_EQ(w.letters(), "NEWYORK");
    EXPECT_TRUE(w.isAcross());
    // The whole number 1 is accepted in the list next to 0.5, and both are read as doubles.
    EXPECT_EQ(w.frameTimes, (std::vector<double>{0.5, 1.0}));
    EXPECT_TRUE(w.has.images && w.has.hintText);

    std::string err;
    EXPECT_FALSE(parseLevelFile(R"([[{"word":5}]])", f, &err));
    EXPECT_NE(err.find("\"word\" is not a string"), std::string::npos) << err;
    EXPECT_FALSE(parseLevelFile("[[", f, &err));
    // Deep nesting must not overflow the stack.
    EXPECT_FALSE(parseLevelFile(std::string(100000, '['), f, &err));
}

TEST(LevelFileFormat, WriteThenParseKeepsEveryMember) {
    LevelFile f;
    f.levels.assign(2, soundLevel());
    // A leading carriage return and a line break must be escaped on writing and come back
    // unchanged.
    f.levels[1][0].hintText = "\rline one\nline two";
    LevelFile back;
    ASSERT_TRUE(parseLevelFile(writeLevelFile(f), back));
    // Comparing the two written forms covers all members that are written, without a
    // field-by-field comparison of the levels.
    EXPECT_EQ(writeLevelFile(back), writeLevelFile(f));
    EXPECT_EQ(back.levels[1][0].hintText, "\rline one\nline two");
    // Searching backwards from position 0 can match only at the start, so this is a "starts with"
    // test. It fixes the order of the members and the spacing as well as the values.
    EXPECT_EQ(writeLevelFile(f).rfind(R"([[{"word":"HOUSE","number":1,"row":1,"column":1,"orientation":"across","hint-type":"text","hint-text":"a clue","image-category":"Things","images":[]})", 0), 0u);
}

// The picture clue's words travel in "image-description"; text clues carry none, so their
// objects are written exactly as before, and a reader that knows only the older members gets
// every one of them unchanged.
TEST(LevelFileFormat, DescriptionIsAnOptionalMemberOlderReadersSkip) {
    LevelFile f;
    f.levels.assign(1, soundLevel());
    const std::string bytes = writeLevelFile(f);
    EXPECT_EQ(bytes.find(R"("images":[],"image-description")"), std::string::npos) << "a text clue has no description";
    EXPECT_NE(bytes.find(R"("images":["flag_fr.png"],"image-description":"a SEA picture, told in words"})"), std::string::npos);

    LevelFile back;
    ASSERT_TRUE(parseLevelFile(bytes, back));
    EXPECT_EQ(back.levels[0][2].description, "a SEA picture, told in words");
    EXPECT_TRUE(back.levels[0][2].has.description);
    // The flag tells a member that was absent from one that was present but empty.
    EXPECT_FALSE(back.levels[0][0].has.description);

    // A reader that predates the member sees the same word objects, whatever it is told.
    rapidjson::Document doc;
    // Reads the bytes with the JSON library alone, so the check does not lean on parseLevelFile
    // agreeing with writeLevelFile.
    doc.Parse(bytes.c_str());
    ASSERT_TRUE(doc.IsArray());
    const auto& sea = doc[0][2];
    EXPECT_STREQ(sea["word"].GetString(), "SEA");
    EXPECT_STREQ(sea["hint-type"].GetString(), "image");
    EXPECT_STREQ(sea["images"][0].GetString(), "flag_fr.png");
    EXPECT_EQ(sea.MemberCount(), 10u);  // the nine members every reader knows, and the description
}

}  // namespace

// ContentCliTest.cpp: the tavora_content command end to end, and the content the build made.
#include <gtest/gtest.h>

#include <rapidjson/document.h>

#include "TestUtil.h"
#include "content/format/LevelFile.h"
#include "content/format/Scramble.h"
#include "tools/content/lib/Pictures.h"
#include "tools/content/lib/Validator.h"

namespace fs = std::filesystem;
using content_test::readAll;
using content_test::run;
using content_test::TempDir;

namespace {

// The macros must be defined when this is compiled. PICTURE_PACKAGES has to be a string literal,
// because build() joins it to the literals on either side.
const std::string kTool = TAVORA_CONTENT_TOOL;
const std::string kFixtures = CONTENT_FIXTURES;

// Reads width and height from the PNG header without decoding the image. The signature takes 8
// bytes and the length and type of the first chunk another 8, so the width starts at byte 16 and
// the height at byte 20. Data that is too short or not a PNG gives {0, 0}.
std::pair<int, int> pngSize(const fs::path& p) {
    const std::string b = readAll(p);
    if (b.size() < 24 || b.compare(1, 3, "PNG") != 0) return {0, 0};
    auto be = [&](size_t o) {
        // PNG stores numbers with the high byte first: 375 is 00 00 01 77, or 256 + 119. The cast
        // to unsigned char matters for bytes above 127: where char is signed, the low byte of 244
        // would otherwise be read as -12.
        return (static_cast<unsigned char>(b[o]) << 24) | (static_cast<unsigned char>(b[o + 1]) << 16) |
               (static_cast<unsigned char>(b[o + 2]) << 8) | static_cast<unsigned char>(b[o + 3]);
    };
    return {static_cast<int>(be(16)), static_cast<int>(be(20))};
}

// Runs the tool on both fixtures and returns its exit status. The other outputs are placed
// relative to out: for tmp/common/puzzles the licences go to tmp/common and the hd pictures to
// tmp/w1600/puzzles. So out must lie at least two folders below the temporary one.
int build(const fs::path& out, const fs::path& list) {
    return run(kTool + " build --out " + out.string() + " --packages " PICTURE_PACKAGES " --catalogue " + list.string() +
               " --licences " + (out.parent_path() / "LICENSES-pictures.txt").string() + " --hd-out " +
               (out.parent_path().parent_path() / "w1600" / "puzzles").string() + " " + kFixtures + "/sample.json " +
               kFixtures + "/music.json");
}

// Gives each test its own freshly built tree. tmp must stay the first member, since the
// initialisers of puzzles and list read tmp.path and members are initialised in order of
// declaration.
struct BuiltTree : ::testing::Test {
    TempDir tmp;
    fs::path puzzles = tmp.path / "common" / "puzzles";
    fs::path list = tmp.path / "catalogue.txt";
    void SetUp() override {
        // Only music is listed, while build() passes sample first. Music at index 0 thus proves
        // that the list sets the order, and sample at index 1 that an unlisted category is still
        // kept, after the listed one.
        content_test::writeAll(list, "# order\nmusic\n");
        // A fatal failure in SetUp makes gtest skip the test body, so no test runs on a half-made
        // tree.
        ASSERT_EQ(build(puzzles, list), 0);
    }
};

TEST_F(BuiltTree, WritesCatalogueLevelFilesPicturesAndLicences) {
    rapidjson::Document doc;
    const std::string cat = readAll(puzzles / "categories.json");
    doc.Parse<rapidjson::kParseIterativeFlag>(cat.c_str());
    ASSERT_TRUE(doc.IsArray());
    ASSERT_EQ(doc.Size(), 2u);
    EXPECT_STREQ(doc[0]["id"].GetString(), "music");  // listed first
    EXPECT_STREQ(doc[1]["id"].GetString(), "sample");
    for (const char* m : {"id", "title", "desc", "img"}) EXPECT_TRUE(doc[0][m].IsString()) << m;

    for (const char* id : {"music", "sample"}) {
        const std::string bytes = readAll(puzzles / (std::string("en_") + id + ".json"));
        ASSERT_FALSE(bytes.empty());
        EXPECT_NE(bytes.front(), '[') << "level files are stored scrambled";
        content::LevelFile file;
        std::string err;
        // scrambled() is applied to the stored bytes to get the plain JSON back, so the transform
        // has to be its own inverse.
        ASSERT_TRUE(content::parseLevelFile(content::scrambled(bytes), file, &err)) << err;
        EXPECT_EQ(file.levels.size(), 10u);
    }
    // Every picture at the standard art scale here and at the hd scale in the hd folder: a
    // picture or frame 300 units on its longer side, an emoji 195, flags keeping 4:3.
    const fs::path hd = tmp.path / "w1600" / "puzzles";
    // At the standard scale a unit is 1.25 pixels: 300 units give 375, and 195 give 243.75,
    // rounded to 244. A flag has three quarters of its width as height: 281.25 becomes 281, and
    // 244 gives 183. The {0, 0} is never used, as the emoji size is read for the emojis folder
    // only.
    struct Folder {
        const char* name;
        std::pair<int, int> picture, flag, emoji;
    } folders[] = {{"images", {375, 375}, {375, 281}, {0, 0}}, {"emojis", {244, 244}, {244, 183}, {244, 244}}};
    for (const Folder& f : folders) {
        // Without this an empty folder would pass, because the loop below would check nothing.
        ASSERT_FALSE(fs::is_empty(puzzles / f.name)) << f.name;
        for (const auto& e : fs::directory_iterator(puzzles / f.name)) {
            // rfind with position 0 can match only at the start, so this is a prefix test.
            const bool flag = e.path().filename().string().rfind("flag_", 0) == 0;
            const bool emoji = std::string(f.name) == "emojis";
            const auto want = flag ? f.flag : emoji ? f.emoji : f.picture;
            EXPECT_EQ(pngSize(e.path()), want) << e.path();
            const auto twin = pngSize(hd / f.name / e.path().filename());
            // The hd size is twice the standard one except for the height of flags in images: 750
            // * 3 / 4 is 562.5, rounded to 563, while twice 281 is 562. Flags among the emojis
            // need no extra pixel, since 488 * 3 / 4 is exactly 366.
            EXPECT_EQ(twin, std::make_pair(want.first * 2, want.second * 2 + (flag && !emoji ? 1 : 0)))
                << "hd twin of " << e.path();
        }
    }
    const std::string licences = readAll(tmp.path / "common" / "LICENSES-pictures.txt");
    EXPECT_NE(licences.find("CC-BY 4.0"), std::string::npos);
    EXPECT_NE(licences.find("MIT"), std::string::npos);

    EXPECT_EQ(run(kTool + " validate --built " + puzzles.string()), 0);
    EXPECT_EQ(run(kTool + " contact --built " + puzzles.string() + " --out " + (tmp.path / "contact").string()), 0);
    // pngSize gives 0 for anything that is not a PNG, so a positive width shows that a real sheet
    // was written.
    EXPECT_GT(pngSize(tmp.path / "contact" / "music.png").first, 0);
}

// The second build goes to another folder, so the test also fails if the output path finds its way
// into these files.
TEST_F(BuiltTree, RebuildGivesTheSameBytes) {
    const fs::path again = tmp.path / "again" / "puzzles";
    ASSERT_EQ(build(again, list), 0);
    for (const char* f : {"categories.json", "en_music.json", "en_sample.json"})
        EXPECT_EQ(readAll(puzzles / f), readAll(again / f)) << f;
}

TEST_F(BuiltTree, ValidatorFailsOnAMissingPictureAndATamperedFile) {
    // This baseline ties the status 1 below to the removed pictures and not to a fault that was
    // there from the start.
    ASSERT_EQ(run(kTool + " validate --built " + puzzles.string()), 0);
    fs::remove(puzzles / "images" / "flag_fr.png");
    fs::remove(puzzles / "images" / "flag_de.png");
    EXPECT_EQ(run(kTool + " validate --built " + puzzles.string()), 1);
    std::string bytes = readAll(puzzles / "en_music.json");
    // Flipping one bit is sure to change the byte, whatever its value, and keeps the file length
    // the same.
    bytes[0] ^= 0x40;
    content_test::writeAll(puzzles / "en_music.json", bytes);
    // The library is called directly because the exit status would be 1 from the missing pictures
    // alone. Only the message and category show that the changed file was noticed too.
    const auto faults = content::validateBuiltCatalogue(puzzles.string());
    bool parseFault = false;
    for (const auto& f : faults) parseFault |= f.category == "music" && f.message.find("does not parse") != std::string::npos;
    EXPECT_TRUE(parseFault);
}

TEST(ContentCli, UnscrambleRestoresTheOriginalBytes) {
    TempDir tmp;
    const std::string plain = readAll(fs::path(kFixtures) / "sample.json");
    content_test::writeAll(tmp.path / "plain.json", plain);
    ASSERT_EQ(run(kTool + " scramble " + (tmp.path / "plain.json").string() + " " + (tmp.path / "s.bin").string()), 0);
    ASSERT_EQ(run(kTool + " unscramble " + (tmp.path / "s.bin").string() + " " + (tmp.path / "back.json").string()), 0);
    // A tool that merely copied its input would pass the round trip, so the scrambled file must
    // differ from the plain one.
    EXPECT_NE(readAll(tmp.path / "s.bin"), plain);
    EXPECT_EQ(readAll(tmp.path / "back.json"), plain);
}

TEST(ContentCli, BuildRefusesFaultyContentAndWritesTheReport) {
    TempDir tmp;
    std::string text = readAll(fs::path(kFixtures) / "sample.json");
    // Replaces the first match only; 13 is the length of the text searched for. The fixture must
    // keep this exact spacing, or find gives npos and replace throws.
    text.replace(text.find("\"kind\": \"gif\""), 13, "\"kind\": \"film\"");
    content_test::writeAll(tmp.path / "sample.json", text);
    const fs::path report = tmp.path / "report.txt";
    EXPECT_EQ(run(kTool + " build --out " + (tmp.path / "out").string() + " --report " + report.string() + " " +
                  (tmp.path / "sample.json").string()),
              1);
    EXPECT_FALSE(fs::exists(tmp.path / "out" / "categories.json"));
    // The first gif of the fixture must stay at level 0, word 4; moving words in sample.json
    // breaks this line.
    EXPECT_NE(readAll(report).find("sample level 0 word 4"), std::string::npos) << readAll(report);
}

TEST(ContentCli, NoCategoryFilesGiveAnEmptyCatalogue) {
    TempDir tmp;
    // Having no input files is a valid build, not an error: it must write an empty array, which
    // validate accepts as well.
    ASSERT_EQ(run(kTool + " build --out " + (tmp.path / "p").string()), 0);
    rapidjson::Document doc;
    doc.Parse(readAll(tmp.path / "p" / "categories.json").c_str());
    ASSERT_TRUE(doc.IsArray());
    EXPECT_EQ(doc.Size(), 0u);
    EXPECT_EQ(run(kTool + " validate --built " + (tmp.path / "p").string()), 0);
}

// The packaged content that the build put into the resources.
TEST(BuiltResources, EveryLevelOfEveryCategoryParsesAndValidates) {
    const fs::path puzzles = fs::path(TAVORA_RESOURCE_DIR) / "common" / "puzzles";
    // Skips instead of failing, so the other tests can run in a build without the packaged
    // content.
    if (!fs::exists(puzzles / "categories.json")) GTEST_SKIP() << "the tavora_puzzles target has not run in this build";
    rapidjson::Document doc;
    doc.Parse<rapidjson::kParseIterativeFlag>(readAll(puzzles / "categories.json").c_str());
    ASSERT_TRUE(doc.IsArray());
    for (const auto& e : doc.GetArray()) {
        const std::string id = e["id"].GetString();
        content::LevelFile file;
        std::string err;
        ASSERT_TRUE(content::parseLevelFile(content::scrambled(readAll(puzzles / ("en_" + id + ".json"))), file, &err))
            << id << ": " << err;
        EXPECT_EQ(file.levels.size(), 10u) << id;
    }
    // Collects the faults into one string, so a single run lists them all.
    std::string all;
    for (const auto& f : content::validateBuiltCatalogue(puzzles.string())) all += f.describe() + "\n";
    EXPECT_TRUE(all.empty()) << all;
}

}  // namespace

TEST(PictureReferences, FlagEmojiUseTheFlagArtwork) {
    // One flag style: a flag emoji resolves to the same artwork as "flag:xx".
    const content::ResolvedPicture a = content::resolvePicture("emoji:\U0001F1F3\U0001F1F4", PICTURE_PACKAGES);
    // U+1F1F3 and U+1F1F4 are the regional indicator letters N and O, so the emoji above spells
    // the country code "no".
    const content::ResolvedPicture b = content::resolvePicture("flag:no", PICTURE_PACKAGES);
    ASSERT_TRUE(a.ok) << a.error;
    ASSERT_TRUE(b.ok) << b.error;
    EXPECT_EQ(a.name, "flag_no");
    EXPECT_EQ(a.svgPath, b.svgPath);
    // An emoji that is not a flag keeps its own artwork and is named after its code point in
    // lower-case hex.
    const content::ResolvedPicture tiger = content::resolvePicture("emoji:\U0001F42F", PICTURE_PACKAGES);
    ASSERT_TRUE(tiger.ok);
    EXPECT_EQ(tiger.name, "1f42f");
}

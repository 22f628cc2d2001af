// AssetNamesTest.cpp: every asset name the game's code or the art manifest asks for exists in
// both resource folders (as a file there or in common/, or as a frame of the folder's atlases).
#include "tests/assets/AssetNames.h"

#include "tools/art/Manifest.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <map>
#include <regex>

namespace fs = std::filesystem;

namespace {

// Compares three sides of the asset set: the names in the manifest, the literals in the game's
// sources and the files and atlas frames in the built resource folders. The fixture loads the
// catalogue and the frame tables once for the suite, and its found() answers whether a name can be
// resolved for a folder. Its tests then check that names exist, that frames have the right pixel
// size and that bitmap fonts lead to their page images. The scanner tests at the end run the
// helper functions on short made-up input, though the pattern counts still come from the real
// manifest.
const std::string kRes = TAVORA_RESOURCE_DIR;
const std::string kSrc = TAVORA_SOURCE_DIR;
// Built from kSrc, so it has to stay below it: globals in one source file are initialized from top
// to bottom.
const std::string kManifest = kSrc + "/assets/art/manifest.json";
const char* const kFolders[] = {"w800", "w1600"};

// Frame name -> pixel size, for every atlas plist in a resource folder.
std::map<std::string, std::pair<int, int>> atlasFrames(const std::string& folder) {
    std::map<std::string, std::pair<int, int>> out;
    // Captures the frame's name, width and height. It expects frame to be the first key of the
    // dict and its numbers to be whole; an entry written otherwise is not listed.
    static const std::regex frame(R"(<key>([^<]+)</key>\s*<dict>\s*<key>frame</key><string>\{\{\d+,\d+\},\{(\d+),(\d+)\}\}</string>)");
    for (const auto& e : fs::directory_iterator(folder)) {
        if (e.path().extension() != ".plist") continue;
        std::string text;
        if (!art::readFile(e.path().string(), text)) continue;
        for (auto it = std::sregex_iterator(text.begin(), text.end(), frame); it != std::sregex_iterator(); ++it)
            out[(*it)[1].str()] = {std::stoi((*it)[2].str()), std::stoi((*it)[3].str())};
    }
    return out;
}

class ResourceFolders : public ::testing::Test {
protected:
    // Runs once before the suite's first test, so the manifest and the plists are not read again
    // for each one. The tests share the result and should treat it as read-only.
    static void SetUpTestSuite() {
        catalogue = new assets::NameCatalogue(assets::loadCatalogue(kManifest));
        for (const char* f : kFolders) frames[f] = atlasFrames(kRes + "/" + f);
    }
    static void TearDownTestSuite() { delete catalogue; }

    // Where the game would find `name` when searching `folder` then common/.
    static bool found(const std::string& folder, const std::string& name) {
        // Atlas frames are tried first, by name alone; a name that is no frame must be a non-empty
        // file in the folder or in common/. The error_code overloads make a missing path count as
        // not found instead of throwing.
        if (frames[folder].count(name)) return true;
        std::error_code ec;
        for (const std::string& dir : {kRes + "/" + folder, kRes + "/common"})
            if (fs::is_regular_file(dir + "/" + name, ec) && fs::file_size(dir + "/" + name, ec) > 0) return true;
        return false;
    }

    static assets::NameCatalogue* catalogue;
    static std::map<std::string, std::map<std::string, std::pair<int, int>>> frames;
};
assets::NameCatalogue* ResourceFolders::catalogue = nullptr;
std::map<std::string, std::map<std::string, std::pair<int, int>>> ResourceFolders::frames;

TEST_F(ResourceFolders, EveryManifestNameExistsInBothFolders) {
    ASSERT_TRUE(catalogue->error.empty()) << catalogue->error;
    // A nearly empty catalogue would let the loop below pass with little checked, so a minimum
    // size is required first.
    ASSERT_GT(catalogue->names.size(), 400u);
    for (const char* f : kFolders)
        for (const auto& name : catalogue->names) EXPECT_TRUE(found(f, name)) << f << ": " << name;
}

TEST_F(ResourceFolders, EveryNameTheCodeAsksForExistsInBothFolders) {
    std::vector<std::string> missing;
    size_t literals = 0;
    for (const char* dir : {"app", "play", "menus", "daily", "rewards", "sync", "privacy", "content", "platform"}) {
        std::error_code ec;
        if (!fs::is_directory(kSrc + "/" + dir, ec)) continue;
        for (const auto& e : fs::recursive_directory_iterator(kSrc + "/" + dir)) {
            auto ext = e.path().extension();
            if (ext != ".cpp" && ext != ".h") continue;
            std::string text;
            if (!art::readFile(e.path().string(), text)) continue;
            for (const auto& lit : assets::assetLiterals(text)) {
                ++literals;
                // Names the manifest lists as not_resources look like assets in the code but are
                // not expected in the folders.
                if (catalogue->notResources.count(lit)) continue;
                auto names = assets::expandLiteral(lit, *catalogue);
                // An empty expansion happens for literals with a % that match nothing, and it must
                // be reported here because the loop below would have no names to fail on.
                if (names.empty()) missing.push_back(e.path().filename().string() + ": unknown pattern " + lit);
                for (const auto& n : names)
                    for (const char* f : kFolders)
                        if (!found(f, n)) missing.push_back(e.path().filename().string() + ": " + f + "/" + n);
            }
        }
    }
    // The message is built only when the check fails, so front() is not called on an empty list.
    EXPECT_TRUE(missing.empty()) << missing.size() << " of the names asked for by " << literals
                                 << " literals are missing, first: " << missing.front();
}

TEST_F(ResourceFolders, FramesHaveTheirDesignSizeAtEachContentScale) {
    art::Manifest m;
    ASSERT_TRUE(m.load(kManifest)) << m.error();
    const std::map<std::string, double> scales = {{"w800", 1.25}, {"w1600", 2.5}};
    for (const auto& [folder, scale] : scales)
        for (const auto& j : m.jobs()) {
            if (j.atlas.empty()) continue;
            auto it = frames[folder].find(j.name);
            // An assertion that ends the test, because the iterator is dereferenced right after
            // it.
            ASSERT_NE(it, frames[folder].end()) << folder << ": " << j.name;
            // Sizes are rounded to the nearest pixel, halves away from zero: a width of 69 gives
            // 86.25 and so 86 at 1.25, and 172.5 and so 173 at 2.5.
            EXPECT_EQ(it->second.first, std::lround(j.w * scale)) << folder << ": " << j.name;
            EXPECT_EQ(it->second.second, std::lround(j.h * scale)) << folder << ": " << j.name;
        }
    // Keys are 69 units wide: the code scales them by 70/69 and 52/69.
    EXPECT_EQ(frames["w800"]["green-key-16.png"].first, 86);
    EXPECT_EQ(frames["w1600"]["white-key-00.png"].first, 173);
}

TEST_F(ResourceFolders, BitmapFontsPointAtTheirPages) {
    for (int size : {24, 48, 96, 192}) {
        std::string fnt = kRes + "/common/" + art::formatName("fonts/Gotham-Rounded-Bold-%d.fnt", size), text;
        ASSERT_TRUE(art::readFile(fnt, text)) << fnt;
        std::smatch m;
        ASSERT_TRUE(std::regex_search(text, m, std::regex("page id=0 file=\"([^\"]+)\""))) << fnt;
        // The page name in the .fnt is relative to the folder of the .fnt itself.
        EXPECT_TRUE(fs::exists(fs::path(fnt).parent_path() / m[1].str())) << m[1].str();
        // The space after the number keeps size=24 from matching a longer number such as 240; char
        // id=65 below ends in one for the same reason.
        EXPECT_TRUE(std::regex_search(text, std::regex("info face=\"[^\"]+\" size=" + std::to_string(size) + " ")));
        EXPECT_NE(text.find("char id=65 "), std::string::npos) << "no 'A' in " << fnt;
    }
}

// The scanner and the pattern expansion on code they have not seen.
TEST(AssetNameScanner, FindsLiteralsAndExpandsPatterns) {
    const std::string code = R"(
        auto a = Sprite::createWithSpriteFrameName("block-white.png");
        snprintf(buf, n, "white-key-%02d.png", i);
        playSound("sounds/Guess_Correct.mp3");
        std::string icon = "iconpack/" + name + ".png";   // suffix only: not a name
        load(StringUtils::format("level-box-%s-%02d.png", side, k));
        const char* s = "no extension here";)";
    auto lits = assets::assetLiterals(code);
    ASSERT_EQ(lits, (std::vector<std::string>{"block-white.png", "white-key-%02d.png", "sounds/Guess_Correct.mp3",
                                              "level-box-%s-%02d.png"}));
    auto c = assets::loadCatalogue(kManifest);
    ASSERT_TRUE(c.error.empty()) << c.error;
    // These counts mirror the manifest, so adding or removing art under one of the patterns means
    // changing them too.
    EXPECT_EQ(assets::expandLiteral("white-key-%02d.png", c).size(), 17u);
    EXPECT_EQ(assets::expandLiteral("level-box-%s-%02d.png", c).size(), 36u);
    EXPECT_EQ(assets::expandLiteral("sounds/CrossWord_CorrectLetter_%d.mp3", c).size(), 8u);
    EXPECT_EQ(assets::expandLiteral("fonts/Gotham-Rounded-Bold-%d.fnt", c).size(), 4u);
    EXPECT_EQ(assets::expandLiteral("category-%s.png", c).size(), 15u);
    EXPECT_TRUE(assets::expandLiteral("nothing-like-this-%d.png", c).empty());
}

TEST(AssetNameScanner, ReadsFrameNamesFromAPlist) {
    // c.png has an empty dict and still counts, whereas the inner frame key is followed by a
    // string and does not. The size key lies behind metadata, outside the part that is searched.
    const std::string plist = "<plist><dict><key>frames</key><dict>"
                              "<key>a b.png</key><dict><key>frame</key><string>{{0,0},{1,1}}</string></dict>"
                              "<key>c.png</key><dict></dict></dict>"
                              "<key>metadata</key><dict><key>size</key><string>{1,1}</string></dict></dict></plist>";
    EXPECT_EQ(assets::plistFrames(plist), (std::set<std::string>{"a b.png", "c.png"}));
}

}  // namespace

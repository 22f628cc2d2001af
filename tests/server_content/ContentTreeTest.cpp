// ContentTreeTest.cpp: the built server content, unpacked with the game's guarded zip reader and
// read with the game's own loaders, as a device would after downloading it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include <rapidjson/document.h>

#include "content/RemoteCategoryHelper.h"
#include "daily/DailyQuizHelper.h"
#include "engine/services/ZipArchive.h"
#include "tests/app/GameTestEnv.h"

namespace fs = std::filesystem;

namespace {

// The build's tree; SERVER_CONTENT_TREE points the same checks at another (the full daily set).
const fs::path kTree = std::getenv("SERVER_CONTENT_TREE") ? std::getenv("SERVER_CONTENT_TREE") : SERVER_CONTENT_DIR;

// A file that cannot be opened gives an empty string rather than an error, so it is the caller's
// later checks that fail.
std::string bytesOf(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// Directory iteration has no defined order; sorting makes the archives run, and fail, in the same
// sequence each time.
std::vector<fs::path> archivesIn(const fs::path& dir) {
    std::vector<fs::path> out;
    for (const auto& e : fs::directory_iterator(dir))
        if (e.path().extension() == ".zip") out.push_back(e.path());
    std::sort(out.begin(), out.end());
    return out;
}

// The layout the game unpacks: one top folder named like the archive, its level file, the two
// picture folders of PNG files, folders before their files, and nothing else.
void expectArchiveLayout(const fs::path& zipPath, const std::string& levelFile) {
    // The stem is the name without its extension: 0229.zip must unpack into 0229/.
    const std::string top = zipPath.stem().string();
    auto zip = eng::ZipArchive::open(zipPath.string());
    // A failed ASSERT leaves only this helper. The calling test carries on with its next
    // statement, with the failure already recorded.
    ASSERT_TRUE(zip) << zipPath;
    std::string err;
    EXPECT_TRUE(zip->validate(eng::ZipLimits{}, &err)) << zipPath << ": " << err;
    std::set<std::string> folders;
    bool hasLevel = false;
    for (const auto& e : zip->entries()) {
        const std::string& n = e.name;
        // The search starts one character before the last, so a folder's own trailing slash is
        // skipped. "food/emojis/" and "food/en_food.json" both give "food/", while "food/" itself
        // finds no slash, and npos + 1 wraps to 0 and gives an empty parent.
        const std::string parent = n.substr(0, n.rfind('/', n.size() - 2) + 1);
        if (e.isDirectory) {
            EXPECT_TRUE(n == top + "/" || n == top + "/emojis/" || n == top + "/images/") << zipPath << ": " << n;
            // The top folder is exempt because its parent is the empty string, which is never in
            // the set.
            EXPECT_TRUE(n == top + "/" || folders.count(parent)) << n;
            // Folders are added in entry order, so finding a parent in the set proves that it came
            // earlier in the archive, not merely that it exists somewhere.
            folders.insert(n);
            continue;
        }
        EXPECT_TRUE(folders.count(parent)) << zipPath << ": " << n << " before its folder";
        if (n == top + "/" + levelFile) {
            hasLevel = true;
            continue;
        }
        // The parent must equal one of the two picture folders exactly, so a PNG in a deeper
        // folder or directly under the top one is refused as well.
        const bool picture = (parent == top + "/emojis/" || parent == top + "/images/") && n.size() > 4 &&
                             n.compare(n.size() - 4, 4, ".png") == 0;
        EXPECT_TRUE(picture) << zipPath << ": unexpected entry " << n;
        std::vector<uint8_t> data;
        ASSERT_TRUE(zip->readEntry(e.index, data)) << n;
        // A PNG file opens with an eight-byte signature whose second to fourth bytes spell PNG.
        // The size check comes first so that the range below stays inside the data.
        ASSERT_GT(data.size(), 8u);
        EXPECT_EQ(std::string(data.begin() + 1, data.begin() + 4), "PNG") << n;
    }
    EXPECT_TRUE(hasLevel) << zipPath;
    // Both picture folders need entries of their own, even in an archive that puts no pictures in
    // one of them.
    EXPECT_TRUE(folders.count(top + "/emojis/") && folders.count(top + "/images/")) << zipPath;
}

// Every word of the loaded level: a crossword-sized answer and pictures that exist on disk.
void expectPlayableLevel(PuzzleHelper* p, const std::string& what) {
    ASSERT_GE(p->getTotalWords(), 8) << what;
    // Gathers the hint types met in the level, to be compared as a whole after the loop.
    std::set<int> kinds;
    for (int w = 0; w < p->getTotalWords(); ++w) {
        EXPECT_GE(p->getWordSize(w), 2) << what;
        const auto pos = p->getStartingPos(w);
        EXPECT_GE(pos.first, 0) << what;
        kinds.insert(p->getWordHintType(w));
        // Type 0 is the text clue, which is worth nothing without words. The picture loop below
        // runs for any type and does nothing when a word has no images.
        if (p->getWordHintType(w) == 0) {
            EXPECT_FALSE(p->getHintText(w).empty()) << what << " word " << w;
        }
        for (int i = 0; i < p->getNofImages(w); ++i) {
            const std::string path = p->getHintImagePath(w, i);
            // A path holding img_err fails even when such a file exists, so the existence check on
            // the next line would not be enough alone.
            EXPECT_EQ(path.find("img_err"), std::string::npos) << what << " word " << w << " picture " << i;
            EXPECT_TRUE(fs::is_regular_file(path)) << path;
        }
    }
    // Set equality demands that each of the four types occurs at least once and that no other type
    // turns up.
    EXPECT_EQ(kinds, (std::set<int>{0, 1, 2, 3})) << what << ": text, image, emojis and gif clues";
}

}  // namespace

class ServerContentTree : public GameTest {};

// The order follows a device: catalogue, then icon pack, then each category archive, and only then
// play. Later steps look up titles, icons and levels that the earlier ones put in place.
TEST_F(ServerContentTree, CategoryArchivesInstallAndLoadInTheGame) {
    const auto archives = archivesIn(kTree / "store/main-puzzle/categories");
    ASSERT_GE(archives.size(), 4u);
    // The downloadable-category service takes the catalogue and the icon pack as downloaded.
    RemoteCategoryHelper* r = RemoteCategoryHelper::getInstance();
    // The helper is a singleton, so what an earlier test left in it has to be cleared before its
    // paths and state are used.
    r->reset();
    const std::string dl = r->getWritePath();
    eng::FileUtils::getInstance()->createDirectory(dl);
    writeRaw(dl + "category-metadata.json", bytesOf(kTree / "content/main-puzzle/category-metadata.json"));
    // The catalogue is stamped with the current time before it is loaded, as if it had only just
    // arrived.
    store()->setDoubleForKey("category_metadata_last_updated_time_new", eng::Clock::getInstance().wallTime());
    r->loadMetaDataJSON();
    ASSERT_TRUE(r->isMetadataLoaded());
    writeRaw(dl + "iconpack_webp.zip", bytesOf(kTree / "content/main-puzzle/iconpack_webp.zip"));
    // Reporting a successful download is what makes the helper take in the pack; the two checks
    // after it look at the outcome.
    r->handleDownloadStatus("iconpack_webp.zip", true);
    EXPECT_TRUE(r->isIconsReady());
    EXPECT_GE(store()->getIntegerForKey("icon_pack_local_version", 0), 1);
    auto* p = PuzzleHelper::getInstance();
    EXPECT_TRUE(eng::MessageBox::recorded().empty());
    // Equal counts here, together with the isCategoryRemote check on each archive below, tie the
    // catalogue to the stored archives in both directions.
    ASSERT_EQ(p->getCategoriesRemote().size(), archives.size());
    for (const auto& a : archives) {
        const std::string id = a.stem().string();
        expectArchiveLayout(a, "en_" + id + ".json");
        writeRaw(dl + id + ".zip", bytesOf(a));
        ASSERT_TRUE(r->decompress(dl + id + ".zip", id)) << id;
        EXPECT_TRUE(r->isCategoryDownloaded(id)) << id;
        EXPECT_TRUE(p->isCategoryRemote(id)) << id;
        EXPECT_NE(p->getCategoryTitle(id), "null");
        EXPECT_FALSE(p->getCategoryDescription(id).empty()) << id;
        EXPECT_TRUE(fs::is_regular_file(dl + "iconpack_webp/" + p->getCategoryIcon(id) + ".webp")) << id;
        // Pins the level order to 0 to 9, so that the stored level number picks the level of the
        // same index and the loop reaches all ten, each once.
        store()->setStringForKey("generated_rand_levels_order_" + id, R"({"levels_order":[0,1,2,3,4,5,6,7,8,9]})");
        for (int level = 0; level < 10; ++level) {
            // init takes no level number. It is chosen through the stored progress, which
            // therefore has to be written before the call.
            store()->setIntegerForKey("category_" + id + "_level", level);
            ASSERT_TRUE(p->init(id, true)) << id << " level " << level;
            expectPlayableLevel(p, id + " level " + std::to_string(level));
        }
    }
    EXPECT_TRUE(eng::MessageBox::recorded().empty());
}

TEST_F(ServerContentTree, IconPackHoldsEveryCategoryIcon) {
    rapidjson::Document meta;
    const std::string text = bytesOf(kTree / "content/main-puzzle/category-metadata.json");
    // The iterative parser keeps its state on the heap instead of recursing, so nesting depth does
    // not use up the call stack.
    meta.Parse<rapidjson::kParseIterativeFlag>(text.c_str());
    ASSERT_TRUE(meta.IsObject() && meta.HasMember("categories") && meta["icon-pack-version"].IsInt());
    const std::string dl = data + "icons/";
    std::string err;
    ASSERT_TRUE(eng::ZipArchive::extractFile((kTree / "content/main-puzzle/iconpack_webp.zip").string(), dl, eng::ZipLimits{}, &err))
        << err;
    for (const auto& c : meta["categories"].GetArray()) {
        // A category without an img member uses its id as the icon name.
        const std::string icon = c.HasMember("img") ? c["img"].GetString() : c["id"].GetString();
        const std::string webp = bytesOf(dl + "iconpack_webp/" + icon + ".webp");
        // A WebP file is a RIFF container: bytes 0 to 3 read RIFF, 4 to 7 hold a size and 8 to 11
        // read WEBP. More than 12 bytes keeps both substr calls in range.
        ASSERT_GT(webp.size(), 12u) << icon;
        EXPECT_EQ(webp.substr(0, 4), "RIFF");
        EXPECT_EQ(webp.substr(8, 4), "WEBP");
    }
}

// Walks the metadata rather than the folder: each listed day is looked up, installed and played,
// and its archive name is remembered. Comparing those names with the folder at the end catches
// archives that no day lists.
TEST_F(ServerContentTree, EveryDayOfTheMetadataHasAnArchiveThatPlays) {
    rapidjson::Document meta;
    const std::string text = bytesOf(kTree / "content/daily-quiz/metadata.json");
    meta.Parse<rapidjson::kParseIterativeFlag>(text.c_str());
    ASSERT_TRUE(meta.IsObject() && meta["smiley-pack-version"].IsInt() && meta["year"].IsObject());
    // The daily quiz service reads the metadata and installs the packs as after a download.
    DailyQuizHelper* h = DailyQuizHelper::getInstance();
    h->reset();
    const std::string dq = data + "daily-quiz/";
    // The write path is set before anything is loaded, so the helper reads the files that this
    // test places under its own data folder.
    h->setWritePath(dq);
    eng::FileUtils::getInstance()->createDirectory(dq);
    writeRaw(dq + "metadata.json", text);
    store()->setDoubleForKey("metadata_last_updated_time_new", eng::Clock::getInstance().wallTime());
    h->loadMetaDataJSON();
    ASSERT_TRUE(h->isMetadataLoaded());
    writeRaw(dq + "smileypack_webp.zip", bytesOf(kTree / "content/daily-quiz/smileypack_webp.zip"));
    // The picture pack is unpacked without naming a level file, unlike the quiz archives below. It
    // goes first because the icon paths checked in the loop point into it.
    ASSERT_TRUE(h->decompress(dq + "smileypack_webp.zip"));
    static const char* const months[] = {"January", "February", "March",     "April",   "May",      "June",
                                         "July",    "August",   "September", "October", "November", "December"};
    std::set<std::string> listed;
    auto* p = PuzzleHelper::getInstance();
    for (const auto& y : meta["year"].GetObject()) {
        const std::string year = y.name.GetString();
        for (int m = 1; m <= 12; ++m) {
            // A year need not list twelve months; a missing one is skipped, not counted as a
            // failure.
            if (!y.value.HasMember(months[m - 1])) continue;
            // The yearly archives are played in a leap year here, so 29 February opens too.
            const int yr = year == "Current Year" ? 2020 : std::stoi(year);
            // Loads the month into the helper. getDayName and getIconUrl take only a day number,
            // so they answer for the month loaded last.
            h->loadQuizAvailDaysInMonth(m, yr);
            for (const auto& e : y.value[months[m - 1]].GetArray()) {
                // Each entry is a day number, a label and an icon file name. The types are
                // asserted before the getters, which require them.
                ASSERT_TRUE(e.IsArray() && e.Size() == 3 && e[0].IsInt() && e[1].IsString() && e[2].IsString());
                const int d = e[0].GetInt();
                EXPECT_GT(e[1].GetStringLength(), 0u);
                EXPECT_EQ(h->getDayName(d), e[1].GetString());
                std::string icon = e[2].GetString();
                // Cuts the name at .png, as the pack holds the same picture as .webp. A name
                // without .png is left whole, since find then returns npos.
                icon = icon.substr(0, icon.find(".png"));
                EXPECT_EQ(h->getIconUrl(d), dq + "smileypack_webp/" + icon + ".webp") << year << " " << m << " " << d;
                EXPECT_TRUE(h->isQuizAvailableOnServer(d, m, yr));
                const std::string name = PuzzleHelper::dailyQuizFolderFor(d, m, yr);
                // Days under Current Year must map to a four-character name even though a real
                // year is passed in: 29 February 2020 gives 0229. Days of a numbered year must
                // not.
                EXPECT_EQ(year == "Current Year", name.size() == 4) << name;
                listed.insert(name);
                const fs::path zip = kTree / "store/daily-quiz/quizzes" / (name + ".zip");
                expectArchiveLayout(zip, "quiz.json");
                writeRaw(dq + name + ".zip", bytesOf(zip));
                ASSERT_TRUE(h->decompress(dq + name + ".zip", "quiz.json")) << name;
                EXPECT_TRUE(h->isQuizDownloaded(d, m, yr)) << name;
                ASSERT_TRUE(p->initDailyQuiz(d, m, yr)) << name;
                expectPlayableLevel(p, name);
            }
        }
    }
    // listed is a set, so two metadata entries leading to one archive count once in this
    // comparison.
    std::set<std::string> stored;
    for (const auto& a : archivesIn(kTree / "store/daily-quiz/quizzes")) stored.insert(a.stem().string());
    EXPECT_EQ(listed, stored) << "every archive is listed in the metadata, and only those";
    EXPECT_GE(stored.size(), 60u);
    EXPECT_TRUE(eng::MessageBox::recorded().empty());
}

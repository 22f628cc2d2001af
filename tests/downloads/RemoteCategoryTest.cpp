// RemoteCategoryTest.cpp: the downloadable-category helper on real files: the catalogue's
// freshness and retries, the icon pack, checked catalogue entries, progress names, and the
// atomic install of category archives with every fault refused.
#include <fcntl.h>
#include <sys/stat.h>

#include "content/LevelCache.h"
#include "engine/core/Scheduler.h"
#include "tests/downloads/DownloadFixture.h"

namespace fs = std::filesystem;

// Each stage waits for the one before: the icon pack is requested after the catalogue has arrived,
// and the categories appear after the pack is unpacked.
TEST_F(DownloadTest, FirstStartFetchesTheCatalogueThenTheIconPackThenMerges) {
    rc()->loadMetaDataJSON();
    EXPECT_EQ(fetched(), std::vector<std::string>{"category-metadata.json"});
    EXPECT_EQ(callsOf("downloadFile").at(0).at(1), dl() + "category-metadata.json");
    // The platform side wrote the file and reports it.
    writeCatalogue(3, 0);
    // writeCatalogue also stores a time stamp. Removing it proves that the success handler sets
    // the stamp itself, to the current wall time.
    store()->deleteValueForKey("category_metadata_last_updated_time_new");
    rc()->handleDownloadStatus("category-metadata.json", true);
    EXPECT_EQ(store()->getDoubleForKey("category_metadata_last_updated_time_new"), kNow);
    EXPECT_TRUE(rc()->isMetadataLoaded());
    // No icon version is stored yet and the catalogue names 3, so the pack is needed.
    ASSERT_EQ(fetched().back(), "iconpack_webp.zip");
    EXPECT_TRUE(ph()->getCategoriesRemote().empty());  // not before its icons
    writeZip(dl() + "iconpack_webp.zip", {{"iconpack_webp/", ""}, {"iconpack_webp/space.webp", "w"}});
    rc()->handleDownloadStatus("iconpack_webp.zip", true);
    // The version is stored once the pack is unpacked, and the archive is then deleted.
    EXPECT_EQ(store()->getIntegerForKey("icon_pack_local_version"), 3);
    EXPECT_FALSE(fs::exists(dl() + "iconpack_webp.zip"));
    EXPECT_TRUE(fs::exists(dl() + "iconpack_webp/space.webp"));
    EXPECT_TRUE(rc()->isIconsReady());
    EXPECT_EQ(ph()->getCategoriesRemote(), std::vector<std::string>{"space"});
    // The daily quiz's metadata follows once the icons are settled.
    EXPECT_EQ(fetched().back(), "metadata.json");
}

TEST_F(DownloadTest, CatalogueFreshness) {
    // A copy stays fresh for less than 14 hours, which is 50400 seconds: 50399 is kept and 50400
    // is fetched again. A stamp 60 seconds in the future counts as stale too, or a clock set back
    // could keep an old catalogue for a long time.
    const struct { double age; bool fetchesAgain; } cases[] = {
        {13 * 3600, false}, {15 * 3600, true}, {50399, false}, {50400, true}, {-60, true}};
    for (const auto& c : cases) {
        // The rows share one helper, so its state and the recorded calls are cleared before each.
        rc()->reset();
        rc()->setWritePath(dl());
        platform().clear();
        // Matching icon versions keep the pack out of the way, so the rows differ in age alone.
        store()->setIntegerForKey("icon_pack_local_version", 2);
        writeCatalogue(2, c.age);
        rc()->loadMetaDataJSON();
        const auto f = fetched();
        // Just the first request matters, since other metadata may be fetched after it.
        EXPECT_EQ(!f.empty() && f.front() == "category-metadata.json", c.fetchesAgain) << c.age;
        EXPECT_EQ(rc()->isMetadataLoaded(), !c.fetchesAgain) << c.age;
    }
    // A stale copy whose icons are current still feeds the merge.
    EXPECT_EQ(ph()->getCategoriesRemote(), std::vector<std::string>{"space"});
}

TEST_F(DownloadTest, IconPackVersionBumpAndFailedPacks) {
    fs::create_directories(dl() + "iconpack_webp");
    std::ofstream(dl() + "iconpack_webp/old.webp") << "old";
    // Local version 2 against 3 in the catalogue makes the helper fetch a new pack while the old
    // icons stay in use.
    store()->setIntegerForKey("icon_pack_local_version", 2);
    writeCatalogue(3, 60);
    rc()->loadMetaDataJSON();
    ASSERT_EQ(fetched().back(), "iconpack_webp.zip");
    // A pack that does not unpack counts as failed: the old icons and version stay.
    writeZip(dl() + "iconpack_webp.zip", {{"iconpack_webp/new.webp", "n"}, {"../escape.webp", "x"}});
    rc()->handleDownloadStatus("iconpack_webp.zip", true);
    EXPECT_EQ(store()->getIntegerForKey("icon_pack_local_version"), 2);
    EXPECT_TRUE(fs::exists(dl() + "iconpack_webp/old.webp"));
    // One escaping entry rejects the whole pack: the valid new.webp beside it must not appear
    // either.
    EXPECT_FALSE(fs::exists(dl() + "iconpack_webp/new.webp"));
    EXPECT_FALSE(fs::exists(data + "escape.webp"));
    // Icons count as settled even after a failed pack. Otherwise the categories would wait for
    // icons that may not come.
    EXPECT_TRUE(rc()->isIconsReady());
    EXPECT_EQ(ph()->getCategoriesRemote(), std::vector<std::string>{"space"});

    // The next start: a good pack lays its icons beside the old ones.
    rc()->reset();
    rc()->setWritePath(dl());
    // The stored version is still 2, so the pack is asked for again.
    rc()->loadMetaDataJSON();
    writeZip(dl() + "iconpack_webp.zip", {{"iconpack_webp/", ""}, {"iconpack_webp/new.webp", "n"}});
    rc()->handleDownloadStatus("iconpack_webp.zip", true);
    EXPECT_EQ(store()->getIntegerForKey("icon_pack_local_version"), 3);
    // A new pack adds to the folder and does not empty it first, so icons missing from the pack
    // survive.
    EXPECT_TRUE(fs::exists(dl() + "iconpack_webp/old.webp"));
    EXPECT_TRUE(fs::exists(dl() + "iconpack_webp/new.webp"));
}

TEST_F(DownloadTest, CatalogueRetriesWaitThenFallBackToTheCopyOnDisk) {
    writeCatalogue(0, 20 * 3600);  // stale: fetched again, the copy on disk stays
    rc()->loadMetaDataJSON();
    ASSERT_EQ(fetched().size(), 1u);
    // The first failure waits 5 seconds and the second 30.
    const struct { float wait; } waits[] = {{5}, {30}};
    for (const auto& w : waits) {
        rc()->handleDownloadStatus("category-metadata.json", false);
        const size_t before = fetched().size();
        // Stepping to half a second before the wait ends and then half a second past it pins the
        // delay: for 5, nothing at 4.5 and one request by 5.5.
        step(w.wait - 0.5f);
        EXPECT_EQ(fetched().size(), before) << "never at once";
        step(1.0f);
        EXPECT_EQ(fetched().size(), before + 1) << w.wait;
    }
    platform().clear();
    // The third failure ends the retries, and the copy on disk is used although it is stale.
    rc()->handleDownloadStatus("category-metadata.json", false);
    // A minute is longer than both waits, so a further retry would show up here.
    step(60);
    EXPECT_TRUE(fetched().empty() || fetched() == std::vector<std::string>{"metadata.json"});
    EXPECT_EQ(ph()->getCategoriesRemote(), std::vector<std::string>{"space"});
    EXPECT_TRUE(rc()->isIconsReady());
}

TEST_F(DownloadTest, CatalogueEntriesAreChecked) {
    store()->setIntegerForKey("icon_pack_local_version", 0);
    // Each entry is judged alone, so a bad one is dropped without losing the good ones around it.
    // Refused are repeated, packaged, empty, overlong or non-text ids, ids with characters such as
    // a slash or a space, titles that are not text, and entries that are not objects.
    writeCatalogue(0, 60, R"([
        {"id":"space","title":"Space"},
        {"id":"space","title":"Again"},
        {"id":"movies","title":"Not the packaged one"},
        {"id":"../x","title":"Escape"},
        {"id":"a b","title":"Space inside"},
        {"id":"","title":"Empty"},
        {"id":"x1234567890123456789012345678901234567890123456789012345678901234","title":"Too long"},
        {"id":7,"title":"Number"},
        {"id":"typed","title":5},
        "not an object",
        {"id":"ok_id-2","title":"Fine","img":"../../icon"}])");
    rc()->loadMetaDataJSON();
    EXPECT_EQ(ph()->getCategoriesRemote(), (std::vector<std::string>{"space", "ok_id-2"}));
    // Of two entries with the same id the first wins.
    EXPECT_EQ(ph()->getCategoryTitle("space"), "Space");
    // An unusable image name does not cost the category its place; the icon falls back to the id.
    EXPECT_EQ(ph()->getCategoryIcon("ok_id-2"), "ok_id-2");
    EXPECT_FALSE(ph()->isCategoryRemote("movies"));
}

// The whole prefix, a single name without a slash and the ".zip" ending are all required. Anything
// else gives an empty id, so the quiz archives' reports are not taken for categories.
TEST_F(DownloadTest, ProgressNamesNeedTheExactPrefix) {
    const struct { const char* name; const char* id; } cases[] = {
        {"main-puzzle/categories/80s.zip", "80s"}, {"xmain-puzzle/categories/80s.zip", ""},
        {"main-puzzle/categories/a/b.zip", ""},    {"main-puzzle/categories/.zip", ""},
        {"main-puzzle/categories/80s", ""},        {"daily-quiz/quizzes/0214.zip", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(RemoteCategoryHelper::categoryOfProgressName(c.name), c.id) << c.name;
    // Despite its name this returns what stands before the last slash; text without a slash comes
    // back unchanged.
    EXPECT_EQ(RemoteCategoryHelper::basename("a/b/c.zip"), "a/b");
    EXPECT_EQ(RemoteCategoryHelper::basename("c.zip"), "c.zip");
}

TEST_F(DownloadTest, InstallFaultsLeaveNothingThatCountsAsDownloaded) {
    // A real level file is used so that each row fails for its own fault and not for bad level
    // data.
    const std::string lvl = levelFile();
    const struct { const char* what; std::vector<Entry> entries; bool truncate; } cases[] = {
        {"truncated zip", {{"space/", ""}, {"space/en_space.json", lvl}}, true},
        {"no folder of its own", {{"other/", ""}, {"other/en_space.json", lvl}}, false},
        {"no level file", {{"space/", ""}, {"space/images/a.webp", "img"}}, false},
        {"level file that does not parse", {{"space/", ""}, {"space/en_space.json", "garbage"}}, false},
        {"escaping entry", {{"space/en_space.json", lvl}, {"../../evil.json", "x"}}, false},
        {"symlink entry", {{"space/en_space.json", lvl}, {"space/link", "/etc/passwd", true}}, false},
    };
    for (const auto& c : cases) {
        fs::remove_all(dl());
        fs::create_directories(dl());
        rc()->reset();
        rc()->setWritePath(dl());
        std::vector<int> heard;
        // The listener is registered under this test as its owner and writes to a vector local to
        // the loop step, so it must be removed before the step ends.
        rc()->setProgressListener(this, [&](const std::string& id, int v) {
            EXPECT_EQ(id, "space");
            heard.push_back(v);
        });
        rc()->downloadCategoryData("space");
        writeZip(dl() + "space.zip", c.entries);
        // A zip keeps its directory at the end of the file, so half a file has entries but no list
        // of them.
        if (c.truncate) fs::resize_file(dl() + "space.zip", fs::file_size(dl() + "space.zip") / 2);
        rc()->handleDownloadProgress("main-puzzle/categories/space.zip", 100);
        // The finished transfer is passed on as 100 before the install starts; the fault in the
        // archive then follows as -1.
        EXPECT_EQ(heard, (std::vector<int>{100, -1})) << c.what;
        EXPECT_FALSE(rc()->isCategoryDownloaded("space")) << c.what;
        EXPECT_FALSE(fs::exists(dl() + "space.zip")) << c.what;
        EXPECT_FALSE(fs::exists(dl() + "other")) << c.what;
        // The folder was empty at the start of the row, so anything found now was left by the
        // failed install, staging folders included.
        for (const auto& e : fs::directory_iterator(dl())) ADD_FAILURE() << c.what << " left " << e.path();
        EXPECT_FALSE(fs::exists(data + "evil.json")) << c.what;
        // A retry that gets a good archive installs it.
        heard.clear();
        platform().clear();
        // The failed install must free the category, or this request would be taken for a repeat
        // and dropped.
        rc()->downloadCategoryData("space");
        EXPECT_EQ(platform().count("downloadFileFromAWS"), 1) << c.what;
        writeCategoryZip("space");
        rc()->handleDownloadProgress("main-puzzle/categories/space.zip", 100);
        // Success also sends two values: 100 for the transfer and then kInstalled once the files
        // are in place.
        EXPECT_EQ(heard, (std::vector<int>{100, RemoteCategoryHelper::kInstalled})) << c.what;
        EXPECT_TRUE(rc()->isCategoryDownloaded("space")) << c.what;
        rc()->removeProgressListener(this);
    }
}

TEST_F(DownloadTest, AReinstalledCategoryPlaysItsNewLevels) {
    // The same category downloaded again with other levels, its files dated as an archive
    // may keep them: the parsed old file must not be played.
    writeCatalogue(1, 0);
    PuzzleHelper* p = PuzzleHelper::getInstance();
    p->loadRemoteCategoriesJSON();
    // A stored order fixes which level comes first, so getWord(0) compares the same position in
    // both installs.
    store()->setStringForKey("generated_rand_levels_order_space", R"({"levels_order":[0,1,2,3,4,5,6,7,8,9]})");
    // Installs another packaged category's levels under the id "space", calling the unpacker
    // directly without a download.
    auto installWith = [&](const std::string& packaged) {
        writeZip(dl() + "space.zip", {{"space/", ""}, {"space/en_space.json", read(std::string(TAVORA_RESOURCE_DIR) +
                                                                                 "/common/puzzles/en_" + packaged + ".json")}});
        ASSERT_TRUE(rc()->decompress(dl() + "space.zip", "space"));
        // Both installs get the same file time, so a cache that went by the time alone would take
        // the new file for the old one.
        struct timespec old[2] = {{1600000000, 0}, {1600000000, 0}};
        ASSERT_EQ(::utimensat(AT_FDCWD, (dl() + "space/en_space.json").c_str(), old, 0), 0);
    };
    installWith("80s");
    ASSERT_TRUE(p->init("space", true));
    const std::string first = p->getWord(0);
    // The parse counter is shared, so the test compares it with this starting value and not with a
    // fixed number.
    const size_t parses = content::LevelCache::shared().parses();
    ASSERT_TRUE(p->init("space", true));
    EXPECT_EQ(content::LevelCache::shared().parses(), parses) << "the next load of the category reads nothing";
    installWith("popculture");
    ASSERT_TRUE(p->init("space", true));
    EXPECT_NE(p->getWord(0), first);
    // The new install costs exactly one more parse, which shows that the file was read again and
    // not served from the cache.
    EXPECT_EQ(content::LevelCache::shared().parses(), parses + 1);
}

TEST_F(DownloadTest, AKillDuringUnpackLeavesNothingThatCounts) {
    // What an install cut short leaves: its staging folder with part of the category.
    fs::create_directories(dl() + ".space.staging/space/images");
    // The level file is cut to its first 100 bytes, as an interrupted write might leave it.
    std::ofstream(dl() + ".space.staging/space/en_space.json") << levelFile().substr(0, 100);
    // And an older build's half folder without its level file.
    fs::create_directories(dl() + "space/images");
    // A folder alone is not enough: without its level file the category does not count, so the
    // download below still goes out.
    EXPECT_FALSE(rc()->isCategoryDownloaded("space"));
    rc()->downloadCategoryData("space");
    EXPECT_EQ(platform().count("downloadFileFromAWS"), 1);
    rc()->loadMetaDataJSON();  // the next start clears what the kill left
    EXPECT_FALSE(fs::exists(dl() + ".space.staging"));
}

TEST_F(DownloadTest, OneDownloadPerDestinationAndRemoval) {
    rc()->downloadCategoryData("space");
    // The second request is dropped while the first is running, since both would write to the same
    // file.
    rc()->downloadCategoryData("space");
    ASSERT_EQ(platform().count("downloadFileFromAWS"), 1);
    const auto args = callsOf("downloadFileFromAWS").at(0);
    EXPECT_EQ(args.at(0), "main-puzzle/categories/space.zip");
    EXPECT_EQ(args.at(1), dl() + "space.zip");
    rc()->handleDownloadProgress("main-puzzle/categories/space.zip", -1);
    // A failure ends the running state, which makes a new attempt possible.
    EXPECT_FALSE(rc()->isDownloading("space"));
    writeCategoryZip("space");
    rc()->handleDownloadProgress("main-puzzle/categories/space.zip", 100);
    EXPECT_TRUE(rc()->isCategoryDownloaded("space"));
    platform().clear();
    rc()->downloadCategoryData("space");  // installed: nothing to fetch
    EXPECT_EQ(platform().count("downloadFileFromAWS"), 0);
    rc()->removeCategoryData("space");
    EXPECT_FALSE(fs::exists(dl() + "space"));
    // Joined to the download folder, this id would name its parent, so it has to be refused before
    // anything is deleted.
    rc()->removeCategoryData("..");
    EXPECT_TRUE(fs::exists(data));
}

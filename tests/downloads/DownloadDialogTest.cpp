// DownloadDialogTest.cpp: the lobby's download path by taps: the dialog, its progress, "Done"
// into the category, failures, the back key, a lobby rebuilt during a download and the
// level-10 shortcut.
#include "menus/DownloadCategory.h"
#include "tests/downloads/DownloadFixture.h"

namespace fs = std::filesystem;

// Each test starts with one downloadable category, "space", that is unlocked, listed in the lobby
// and not yet on disk. The tests tap its tile and then play the platform's part by calling the
// progress handler themselves.
class DownloadDialogTest : public DownloadTest {
protected:
    void SetUp() override {
        DownloadTest::SetUp();
        if (HasFatalFailure()) return;
        pastTutorial();
        // The local icon version equals the one in the catalogue, and the catalogue is 60 seconds
        // old. Neither needs fetching, so the category is merged at once.
        store()->setIntegerForKey("icon_pack_local_version", 1);
        store()->setBoolForKey("is_category_locked_space", false);
        store()->flush();
        writeCatalogue(1, 60);
        rc()->loadMetaDataJSON();
        // If the merge failed, the tile would be missing and the tests would fail for unclear
        // reasons, so setup stops here.
        ASSERT_TRUE(ph()->isCategoryRemote("space"));
        eng::MessageBox::clearRecorded();
    }
    eng::Vec2 tile(LobbyScene* l) { return world(l->getScrollView()->getInnerContainer()->getChildByName("space")); }
    DownloadCategory* openDialog(LobbyScene* l) {
        tap(tile(l));
        // The wait gives the dialog time to open. The returned pointer may be null, as when no
        // dialog was created.
        step(0.5f);
        return l->getDownloadCategory();
    }
};

TEST_F(DownloadDialogTest, TapDownloadDoneOpensTheCategory) {
    LobbyScene* l = runLobby();
    ASSERT_NE(l, nullptr);
    DownloadCategory* d = openDialog(l);
    ASSERT_NE(d, nullptr);
    EXPECT_TRUE(d->isVisible());
    EXPECT_EQ(d->getTitle()->getString(), "Download in progress.");
    // The button stays hidden until the category is installed, so a player can't enter it halfway.
    EXPECT_FALSE(d->getButton()->isVisible());
    EXPECT_EQ(platform().lastArgs("downloadFileFromAWS").at(0), "main-puzzle/categories/space.zip");
    rc()->handleDownloadProgress("main-puzzle/categories/space.zip", 40);
    EXPECT_FALSE(d->isComplete());
    // The archive is written before 100 is reported, because that report starts the install.
    writeCategoryZip("space");
    rc()->handleDownloadProgress("main-puzzle/categories/space.zip", 100);
    EXPECT_TRUE(d->isComplete());
    EXPECT_EQ(d->getTitle()->getString(), "Download Complete!");
    ASSERT_TRUE(d->getButton()->isVisible());
    tap(world(d->getButton()));
    step(4.0f);  // the dialog closes, then the tile's entry animation runs
    EXPECT_FALSE(d->isVisible());
    EXPECT_EQ(ph()->getCategory(), "space");
    EXPECT_NE(running()->getTag(), LobbyScene::kSceneTag);
}

TEST_F(DownloadDialogTest, AFailedDownloadClosesTheDialogWithAMessage) {
    LobbyScene* l = runLobby();
    DownloadCategory* d = openDialog(l);
    // The failure report both closes the dialog and shows the message, leaving the player in the
    // lobby.
    rc()->handleDownloadProgress("main-puzzle/categories/space.zip", -1);
    step(0.5f);
    EXPECT_FALSE(d->isVisible());
    ASSERT_EQ(eng::MessageBox::recorded().size(), 1u);
    EXPECT_EQ(eng::MessageBox::recorded()[0].title, "Download failed");
    EXPECT_EQ(running()->getTag(), LobbyScene::kSceneTag);
    // Tapping again retries.
    platform().clear();
    openDialog(l);
    // The lobby reuses its dialog, so the old pointer shows the reopened one.
    EXPECT_TRUE(d->isVisible());
    // A failed download no longer counts as running; otherwise this second request would be
    // suppressed.
    EXPECT_EQ(platform().count("downloadFileFromAWS"), 1);
}

TEST_F(DownloadDialogTest, TheBackKeyAlwaysClosesTheDialog) {
    LobbyScene* l = runLobby();
    DownloadCategory* d = openDialog(l);
    // Unlike the calendar, which ignores the back key while it downloads, this dialog closes and
    // lets the download go on.
    back();
    step(0.5f);
    EXPECT_FALSE(d->isVisible());
    EXPECT_EQ(running()->getTag(), LobbyScene::kSceneTag);
    // The download went on: it installs, and the next tap opens the category.
    writeCategoryZip("space");
    rc()->handleDownloadProgress("main-puzzle/categories/space.zip", 100);
    EXPECT_TRUE(rc()->isCategoryDownloaded("space"));
    // Completion must not bring back a dialog that the player has closed.
    EXPECT_FALSE(d->isVisible());
}

TEST_F(DownloadDialogTest, ALobbyRebuiltDuringADownloadIsNotReachedByItsReports) {
    LobbyScene* l = runLobby();
    openDialog(l);
    // The first lobby is replaced here, so its pointer must not be used from now on.
    runLobby();  // the cloud save, for one, rebuilds the lobby
    step(0.2f);
    // The old lobby has to take its listener with it; the helper outlives it and would otherwise
    // call a destroyed dialog.
    EXPECT_FALSE(rc()->hasProgressListener());
    writeCategoryZip("space");
    rc()->handleDownloadProgress("main-puzzle/categories/space.zip", 100);
    // Installing is the helper's own work and needs no listener.
    EXPECT_TRUE(rc()->isCategoryDownloaded("space"));
    EXPECT_EQ(running()->getTag(), LobbyScene::kSceneTag);
}

TEST_F(DownloadDialogTest, ACompletedCategoryOpensWithoutDownloading) {
    // A category at level 10 is handled without its files, so the tap must request nothing.
    setLevel("space", 10);
    LobbyScene* l = runLobby();
    tap(tile(l));
    step(1.5f);
    EXPECT_EQ(platform().count("downloadFileFromAWS"), 0);
    // Both outcomes are fine: no dialog was made, or one exists but is hidden.
    EXPECT_TRUE(l->getDownloadCategory() == nullptr || !l->getDownloadCategory()->isVisible());
}

TEST_F(DownloadDialogTest, NoInternetSaysSo) {
    // The platform is told to report no connection before the lobby opens, so the tap meets it.
    platform().script.internet = false;
    LobbyScene* l = runLobby();
    tap(tile(l));
    step(0.5f);
    ASSERT_FALSE(eng::MessageBox::recorded().empty());
    EXPECT_EQ(eng::MessageBox::recorded()[0].title, "Internet required to download category.");
    // The connection is checked before the request, so no download is left behind to fail later.
    EXPECT_EQ(platform().count("downloadFileFromAWS"), 0);
}

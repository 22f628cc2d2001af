// PuzzleContentTest.cpp: catalogue, level files, word accessors, pictures and the daily quiz.
#include <gtest/gtest.h>

#include <climits>

#include "content/JsonRead.h"
#include "content/RemoteCategoryHelper.h"
#include "daily/DailyQuizHelper.h"
#include "tests/app/GameTestEnv.h"

// Checks how the puzzle helper turns catalogue, level and quiz files into answers for the game,
// and what it does when they are damaged, missing or out of range. Tests usually write their files
// first and then ask the helper; a level has to pass through init, or a quiz through
// initDailyQuiz, before the word accessors have anything to return. Failed catalogue and level
// loads are observed as recorded message boxes. A separate test covers the JSON number readers
// directly.
class PuzzleContent : public GameTest {
protected:
    // A one-level file for the category "80s" holding the given word objects.
    PuzzleHelper* loadWords(const std::string& words) {
        // The outer brackets are the list of levels and the inner ones the words of level 0. A
        // category without a stored level starts at 0, so only entry 0 of the ten-entry order is
        // needed.
        writeLevels("80s", "[[" + words + "]]");
        store()->setStringForKey("generated_rand_levels_order_80s", R"({"levels_order":[0,1,2,3,4,5,6,7,8,9]})");
        auto* p = PuzzleHelper::getInstance();
        EXPECT_TRUE(p->init("80s", true));
        return p;
    }
};

TEST_F(PuzzleContent, CatalogueListsAndLocks) {
    auto* p = PuzzleHelper::getInstance();
    EXPECT_EQ(p->getCategories(), (std::vector<std::string>{"popculture", "movies", "80s", "food", "social"}));
    EXPECT_EQ(p->getCategoriesLocked(), (std::vector<std::string>{"80s", "food", "social"}));
    EXPECT_EQ(p->getCategoryTitle("80s"), "The 80s");
    EXPECT_EQ(p->getCategoryIcon("80s"), "eighties");
    EXPECT_EQ(p->getCategoryIcon("food"), "");  // present but empty "img"
    EXPECT_EQ(p->getCategoryDescription("movies"), "Films");
    EXPECT_TRUE(p->isCategoryFreeToStart("movies"));
    EXPECT_FALSE(p->isCategoryFreeToStart("80s"));
}

// Each getter has its own fallback: the text null for the title, the id itself for the icon and
// nothing for the description.
TEST_F(PuzzleContent, UnknownCategory) {
    auto* p = PuzzleHelper::getInstance();
    EXPECT_EQ(p->getCategoryTitle("nope"), "null");
    EXPECT_EQ(p->getCategoryIcon("nope"), "nope");
    EXPECT_EQ(p->getCategoryDescription("nope"), "");
}

TEST_F(PuzzleContent, BadCatalogueShowsMessageBox) {
    writeCatalogue("[{\"id\":");
    auto* p = PuzzleHelper::getInstance();
    EXPECT_TRUE(p->getCategories().empty());
    auto rec = eng::MessageBox::recorded();
    ASSERT_EQ(rec.size(), 1u);
    EXPECT_EQ(rec[0].title, "No categories!");
    EXPECT_EQ(rec[0].message, "No Categories found");
}

TEST_F(PuzzleContent, RemoteCatalogueMergesOnceAndSkipsUnsafeAndRepeatedIds) {
    std::string dl = RemoteCategoryHelper::getInstance()->getWritePath();
    eng::FileUtils::getInstance()->createDirectory(dl);
    writeRaw(dl + "category-metadata.json",
             R"({"icon-pack-version":1,"categories":[{"id":"space","title":"Space","description":"Stars"},
                 {"id":"../../etc","title":"Evil","description":"x"},
                 {"id":"movies","title":"Movies 2","description":"d","img":"mv"}]})");
    auto* p = PuzzleHelper::getInstance();
    p->loadRemoteCategoriesJSON();
    p->loadRemoteCategoriesJSON();  // once per process
    // A remote entry that repeats a packaged id is skipped: the packaged category stays playable.
    EXPECT_EQ(p->getCategoriesRemote(), (std::vector<std::string>{"space"}));
    EXPECT_FALSE(p->isCategoryRemote("movies"));
    EXPECT_EQ(p->levelFilePath("movies"), "puzzles/en_movies.json");
    EXPECT_TRUE(p->isCategoryRemote("space"));
    EXPECT_EQ(p->getCategoryIcon("space"), "space");
    EXPECT_EQ(p->getCategoryDescription("space"), "Stars");
    auto locked = p->getCategoriesLocked();
    EXPECT_NE(std::find(locked.begin(), locked.end(), "space"), locked.end());
    EXPECT_EQ(std::count(locked.begin(), locked.end(), "movies"), 0);
    // The id forms both the folder and the file name, which is why ../../etc must not be accepted:
    // it would put the path outside the download folder.
    EXPECT_EQ(p->levelFilePath("space"), dl + "space/en_space.json");
    EXPECT_EQ(p->levelFilePath("80s"), "puzzles/en_80s.json");
}

TEST_F(PuzzleContent, BadRemoteCatalogueShowsMessageBox) {
    std::string dl = RemoteCategoryHelper::getInstance()->getWritePath();
    eng::FileUtils::getInstance()->createDirectory(dl);
    writeRaw(dl + "category-metadata.json", "{oops");
    PuzzleHelper::getInstance()->loadRemoteCategoriesJSON();
    auto rec = eng::MessageBox::recorded();
    ASSERT_EQ(rec.size(), 1u);
    EXPECT_EQ(rec[0].title, "remote JSON error!");
    EXPECT_EQ(rec[0].message, "No Remote Categories found");
}

TEST_F(PuzzleContent, CorruptOrEmptyLevelFileReportsAndFails) {
    struct Case {
        const char* what;
        std::string bytes;
        // Says whether the bytes are scrambled before writing, as init expects of a packaged level
        // file. With true the damage lies in the JSON itself; plain JSON written as it is must
        // fail too.
        bool scramble;
    } cases[] = {
        {"empty", "", false},
        {"garbage", "\x01\x02\xff\xfe garbage", false},
        {"plain JSON that was never scrambled", "[[{\"word\":\"A\"}]]", false},
        {"truncated", "[[{\"word\":\"AB", true},
        {"object root", "{\"levels\":[]}", true},
        {"deep nesting", std::string(200000, '['), true},
    };
    // The 200000 opening brackets would exhaust the stack of a parser that recurses once per
    // bracket, so that row needs a parse that refuses them without crashing.
    for (auto& c : cases) {
        // A new helper and an empty box record for each row, so neither an earlier load nor an
        // earlier alert can satisfy the checks.
        PuzzleHelper::destroyInstance();
        eng::MessageBox::clearRecorded();
        writeRaw(res + "puzzles/en_80s.json", c.scramble ? content::scrambled(c.bytes) : c.bytes);
        auto* p = PuzzleHelper::getInstance();
        EXPECT_FALSE(p->init("80s", true)) << c.what;
        auto rec = eng::MessageBox::recorded();
        ASSERT_EQ(rec.size(), 1u) << c.what;
        EXPECT_EQ(rec[0].kind, "alert");
        EXPECT_EQ(rec[0].title, "No Levels!");
        EXPECT_EQ(rec[0].message, "No Levels found");
        // A failed init has to leave the accessors usable, answering as for a level without words.
        EXPECT_EQ(p->getTotalWords(), 0) << c.what;
        EXPECT_EQ(p->getWord(0), "") << c.what;
    }
}

TEST_F(PuzzleContent, MissingLevelFileReportsAndFails) {
    auto* p = PuzzleHelper::getInstance();
    EXPECT_FALSE(p->init("food", true));
    ASSERT_EQ(eng::MessageBox::recorded().size(), 1u);
    EXPECT_EQ(eng::MessageBox::recorded()[0].message, "No Levels found");
}

TEST_F(PuzzleContent, OrderEntryBeyondTheFileIsToldAndFails) {
    writeLevels("80s", "[" + levelOfWords(3) + "]");  // only one level in the file
    // Entry 2 of the order is file 2, but the file holds only level 0.
    store()->setIntegerForKey("category_80s_level", 2);
    store()->setStringForKey("generated_rand_levels_order_80s", R"({"levels_order":[0,1,2,3,4,5,6,7,8,9]})");
    auto* p = PuzzleHelper::getInstance();
    // Keeps whatever init prints to stderr out of the test log. A capture must be ended with
    // GetCapturedStderr before another can start.
    testing::internal::CaptureStderr();
    EXPECT_FALSE(p->init("80s", true)) << "no dark board without words";
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(p->getTotalWords(), 0);
    ASSERT_EQ(eng::MessageBox::recorded().size(), 1u);
    EXPECT_EQ(eng::MessageBox::recorded()[0].message, "No Levels found");
}

TEST_F(PuzzleContent, WordTextAccessors) {
    auto* p = loadWords(R"({"word":"new york"},{"word":"A B C"},{"word":"Mario"})");
    struct Case {
        int n;
        std::string word;
        int size;
        // Positions count letters of the joined word, not characters of the text: A B C has its
        // blanks at 1 and 3 in the text, but they fall before letters 1 and 2.
        std::vector<int> spaces;
    } cases[] = {
        {0, "NEWYORK", 7, {3}},
        {1, "ABC", 3, {1, 2}},
        {2, "MARIO", 5, {}},
        {3, "", 0, {}},  // beyond the level
    };
    for (auto& c : cases) {
        EXPECT_EQ(p->getWord(c.n), c.word);
        EXPECT_EQ(p->getWordSize(c.n), c.size);
        EXPECT_EQ(p->getSpaceLocations(c.n), c.spaces);
    }
    EXPECT_EQ(p->getTotalWords(), 3);
}

TEST_F(PuzzleContent, PositionTagAndOrientation) {
    auto* p = loadWords(R"({"word":"A","number":4,"row":1,"column":1,"orientation":"Across"},
                          {"word":"B","row":3,"column":8,"orientation":"DOWN"},
                          {"word":"C","orientation":"down"},
                          {"word":"D","orientation":"ACROSS"},
                          {"word":"E","orientation":"sideways"},
                          {"word":"F"})");
    // Files count rows and columns from 1 and the helper from 0, so 1, 1 becomes 0, 0; missing
    // members give -1.
    EXPECT_EQ(p->getStartingPos(0), std::make_pair(0, 0));
    EXPECT_EQ(p->getStartingPos(1), std::make_pair(2, 7));
    EXPECT_EQ(p->getStartingPos(2), std::make_pair(-1, -1));
    EXPECT_EQ(p->getWordTag(0), 4);
    EXPECT_EQ(p->getWordTag(1), 0);
    // 1 is across, matched without regard to case; down, an unknown word and a missing member all
    // give 0.
    const int expected[] = {1, 0, 0, 1, 0, 0};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(p->getOrientation(i), expected[i]) << i;
}

TEST_F(PuzzleContent, ExtremePositionsAndNumbersAreNoPosition) {
    auto* p = loadWords(R"({"word":"A","row":-2147483648,"column":1},
                          {"word":"B","row":2147483647,"column":2147483647},
                          {"word":"C","row":1e300,"column":-1e300},
                          {"word":"D","row":1.8e308,"column":3,"number":1.8e308},
                          {"word":"E","row":2.9,"column":1000,"number":-1e300},
                          {"word":"F","row":1001,"column":0})");
    // Row and column are judged apart, and 1 to 1000 is accepted: 1000 becomes 999, while 1001 and
    // 0 become -1. A row of 2.9 is cut to 2 and becomes 1. The lowest int has to be refused before
    // 1 is subtracted, or the subtraction would overflow.
    const std::pair<int, int> expected[] = {{-1, 0}, {-1, -1}, {-1, -1}, {-1, 2}, {1, 999}, {-1, -1}};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(p->getStartingPos(i), expected[i]) << i;
    // 1.8e308 is above the largest double, about 1.797e308, and so is read as infinity.
    EXPECT_EQ(p->getWordTag(3), 0) << "infinity is no number";
    EXPECT_EQ(p->getWordTag(4), INT_MIN) << "beyond int saturates";
}

TEST(JsonReaders, NumbersFromOutsideAreClampedOrRefused) {
    rapidjson::Document d;
    ASSERT_TRUE(jsonread::parse(d, R"({"big":1e300,"inf":1.8e308,"neg":-1e300,"frac":-7.9,"i":42,"s":"9",
                                      "arr":[1,1.8e308,2.5,-1e300,"x",3]})"));
    struct Case {
        const char* key;
        int want;
    } cases[] = {{"big", INT_MAX}, {"inf", -5}, {"neg", INT_MIN}, {"frac", -7}, {"i", 42}, {"s", -5}, {"none", -5}};
    // -5 appears nowhere in the document, so it marks the fallback: infinity, a string of digits
    // and a missing key get it. 1e300 is finite and is clamped to INT_MAX, and -7.9 is cut towards
    // zero to -7.
    for (const Case& c : cases) EXPECT_EQ(jsonread::integer(d, c.key, -5), c.want) << c.key;
    // Elements that are no finite number are left out rather than replaced, so six elements give
    // four and later ones move up.
    EXPECT_EQ(jsonread::intArray(d, "arr"), (std::vector<int>{1, 2, INT_MIN, 3}));
    EXPECT_EQ(jsonread::number(d, "inf", 0.25), 0.25);
    EXPECT_EQ(jsonread::number(d, "frac", 0.25), -7.9);
}

TEST_F(PuzzleContent, ClueKinds) {
    auto* p = loadWords(R"({"word":"A","hint-type":"text"},{"word":"A","hint-type":"image"},
                          {"word":"A","hint-type":"emojis"},{"word":"A","hint-type":"gif"},
                          {"word":"A","hint-type":"Image"},{"word":"A","hint-type":"TEXT"},
                          {"word":"A"},{"word":"A","hint-type":3})");
    // Kinds are matched exactly, unlike orientations: Image and TEXT fall to 4 together with a
    // missing or non-string kind.
    const int expected[] = {0, 1, 2, 3, 4, 4, 4, 4};
    for (int i = 0; i < 8; ++i) EXPECT_EQ(p->getWordHintType(i), expected[i]) << i;
}

TEST_F(PuzzleContent, TextCluesAndLyrics) {
    auto* p = loadWords(R"({"word":"A","hint-text":"\rTwinkle twinkle","image-category":"Songs"},
                          {"word":"B","hint-text":"The Big Apple"},{"word":"C","hint-text":[1,2]})");
    EXPECT_TRUE(p->isTextHintLyrics(0));
    EXPECT_FALSE(p->isTextHintLyrics(1));
    EXPECT_EQ(p->getHintText(1), "The Big Apple");
    EXPECT_EQ(p->getHintText(2), "");
    EXPECT_EQ(p->getHintCategory(0), "Songs");
    EXPECT_EQ(p->getHintCategory(1), "");
}

TEST_F(PuzzleContent, GifFrameTimes) {
    auto* p = loadWords(R"({"word":"A","hint-type":"gif","images":["a","b","c","d"],"hint-text":[0.5,1]},
                          {"word":"B","hint-type":"gif","images":["a","b"],"hint-text":[2,3,4,5]},
                          {"word":"C","hint-type":"gif","images":["a","b"],"hint-text":"x"},
                          {"word":"D","hint-type":"gif"})");
    const double f = static_cast<double>(0.3f);
    // The result has one delay per picture: 4 pictures with 2 delays are filled up with 0.3f, 2
    // pictures with 4 delays use the first 2, and no pictures give an empty list.
    EXPECT_EQ(p->getFrameDelays(0), (std::vector<double>{0.5, 1.0, f, f}));
    EXPECT_NE(f, 0.3);  // the single-precision value, widened
    EXPECT_EQ(p->getFrameDelays(1), (std::vector<double>{2.0, 3.0}));
    EXPECT_EQ(p->getFrameDelays(2), (std::vector<double>{f, f}));
    EXPECT_TRUE(p->getFrameDelays(3).empty());
    EXPECT_EQ(p->getNofImages(0), 4);
    EXPECT_EQ(p->getNofImages(3), 0);
}

TEST_F(PuzzleContent, PicturePaths) {
    writeRaw(res + "puzzles/images/mario.webp", "x");
    writeRaw(res + "puzzles/emojis/pizza.webp", "x");
    auto* p = loadWords(R"({"word":"A","hint-type":"image","images":["mario.webp","gone.webp","../categories.json"]},
                          {"word":"B","hint-type":"emojis","images":["pizza.webp","mario.webp"]})");
    EXPECT_EQ(p->getHintImagePath(0, 0), "puzzles/images/mario.webp");
    EXPECT_EQ(p->getHintImagePath(0, 1), "puzzles/images/img_err.webp");
    EXPECT_EQ(p->getHintImagePath(0, 2), "puzzles/images/img_err.webp");  // would leave the folder
    // Index 9 is past the clue's three pictures and gets the substitute as well.
    EXPECT_EQ(p->getHintImagePath(0, 9), "puzzles/images/img_err.webp");
    EXPECT_EQ(p->getHintImagePath(1, 0), "puzzles/emojis/pizza.webp");
    // mario.webp exists, but only among the images, and an emojis clue does not look there. The
    // substitute comes from the images folder for both kinds.
    EXPECT_EQ(p->getHintImagePath(1, 1), "puzzles/images/img_err.webp");
}

TEST_F(PuzzleContent, DailyQuizFolderNames) {
    struct Case {
        int d, m, y;
        const char* id;
        // The short name without the year begins with 1 February 2019; the earlier dates here keep
        // the full id. The whole date decides, not the month: 1 January 2020 gives 0101.
        const char* folder;
    } cases[] = {
        {5, 3, 2019, "20190305", "0305"},   {1, 2, 2019, "20190201", "0201"},
        {31, 1, 2019, "20190131", "20190131"}, {15, 12, 2018, "20181215", "20181215"},
        {1, 1, 2020, "20200101", "0101"},   {28, 2, 2019, "20190228", "0228"},
    };
    for (auto& c : cases) {
        EXPECT_EQ(PuzzleHelper::dailyQuizIdFor(c.d, c.m, c.y), c.id);
        EXPECT_EQ(PuzzleHelper::dailyQuizFolderFor(c.d, c.m, c.y), c.folder);
    }
}

TEST_F(PuzzleContent, DailyQuizLoadsPlainFileAndPictures) {
    std::string dq = DailyQuizHelper::getInstance()->getWritePath();
    // The quiz file is read as plain JSON, unlike the scrambled level files, and holds one level.
    writeRaw(dq + "0305/quiz.json", R"([[{"word":"sun","hint-type":"emojis","images":["s.webp"]}]])");
    writeRaw(dq + "0305/emojis/s.webp", "x");
    auto* p = PuzzleHelper::getInstance();
    ASSERT_TRUE(p->initDailyQuiz(5, 3, 2019));
    EXPECT_EQ(p->getCategory(), "dailyquiz20190305");
    EXPECT_TRUE(p->isCategoryDailyQuiz());
    EXPECT_EQ(p->getDailyQuizId(), "20190305");
    EXPECT_EQ(p->getDailyQuizDir(), "0305");
    EXPECT_EQ(p->getLevel(), 0);
    EXPECT_EQ(p->getWord(0), "SUN");
    EXPECT_EQ(p->getHintImagePath(0, 0), dq + "0305/emojis/s.webp");
    // A quiz that is not there fails without a message box, whereas init reports a missing level
    // file.
    EXPECT_FALSE(p->initDailyQuiz(31, 1, 2019));  // its folder would be 20190131
    EXPECT_TRUE(eng::MessageBox::recorded().empty());
}

// The selection is plain state that needs no loaded puzzle; a chest letter position of -1 means
// none is set.
TEST_F(PuzzleContent, SelectedWord) {
    auto* p = PuzzleHelper::getInstance();
    EXPECT_EQ(p->getChestLetterPos(), -1);
    p->setSelectedWordNum(3);
    p->setSelectedWordInfo({0, 2}, {0, 5, 2, 7});
    p->setChestLetterPos(1);
    EXPECT_EQ(p->getSelectedWordNum(), 3);
    EXPECT_EQ(p->getKnownCharacters(), (std::vector<int>{0, 2}));
    EXPECT_EQ(p->getWordTagsInWord(), (std::vector<int>{0, 5, 2, 7}));
    EXPECT_EQ(p->getChestLetterPos(), 1);
}

TEST_F(PuzzleContent, PictureDescriptionIsReadWithTheWord) {
    auto* p = loadWords(R"({"word":"duck","hint-type":"image","images":["1f986.png"],"image-category":"Pond life",
                           "image-description":"a brown water bird with a flat orange beak"},
                          {"word":"swan","hint-type":"text","hint-text":"Graceful white bird"})");
    EXPECT_EQ(p->getHintDescription(0), "a brown water bird with a flat orange beak");
    EXPECT_EQ(p->getHintDescription(1), "");   // files without the member read as before
    EXPECT_EQ(p->getHintDescription(7), "");   // no such word
    // The word and the picture count show that the extra member leaves the reading of the others
    // unchanged.
    EXPECT_EQ(p->getWord(0), "DUCK");
    EXPECT_EQ(p->getNofImages(0), 1);
}

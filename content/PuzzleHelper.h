// PuzzleHelper.h: the category catalogue, the loaded level and the player's progress records.
#pragma once
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <rapidjson/document.h>

#include "content/LevelFile.h"

enum WordOrientation { WORD_ORIENTATION_DOWN = 0, WORD_ORIENTATION_ACROSS = 1 };

class PuzzleHelper {
public:
    static PuzzleHelper* getInstance();
    // Tests only: forgets the singleton (the next getInstance reloads the catalogue).
    static void destroyInstance();

    // Catalogue (PuzzleHelper.cpp).
    void loadcategoriesJSON();
    void loadRemoteCategoriesJSON();
    std::vector<std::string> getCategories() const { return ids_; }
    std::vector<std::string> getCategoriesLocked() const { return locked_; }
    std::vector<std::string> getCategoriesRemote() const { return remote_; }
    std::vector<std::string> getCategoriesForTutorial() const { return tutorial_; }
    void setCategoriesForTutorial(const std::vector<std::string>& ids) { tutorial_ = ids; }
    std::string getCategoryTitle(const std::string& id) const;
    std::string getCategoryDescription(const std::string& id) const;
    std::string getCategoryIcon(const std::string& id) const;
    bool isCategoryRemote(const std::string& id) const;
    bool isCategoryFreeToStart(const std::string& id) const;
    const std::string& getCategory() const { return category_; }
    void setCategory(const std::string& id) { category_ = id; }

    // Level loading.
    bool init(const std::string& category, bool load);
    bool loadEncryptedJson();
    bool initDailyQuiz(int day, int month, int year);
    bool isCategoryDailyQuiz() const;
    int getTotalLevels() const { return 10; }
    int getLevel() const { return level_; }
    int getLevel(const std::string& category) const;
    int getLevelFileIndex() const { return levelIndex_; }
    const std::string& getDailyQuizId() const { return dailyQuizId_; }
    const std::string& getDailyQuizDir() const { return dailyQuizDir_; }

    // Words of the current level.
    int getTotalWords() const;
    std::string getWord(int n) const;
    int getWordSize(int n) const;
    std::vector<int> getSpaceLocations(int n) const;
    int getWordTag(int n) const;
    std::pair<int, int> getStartingPos(int n) const;
    int getOrientation(int n) const;
    int getWordHintType(int n) const;
    std::string getHintText(int n) const;
    bool isTextHintLyrics(int n) const;
    std::string getHintCategory(int n) const;
    // The picture clue told in words ("image-description"); empty when the file has none.
    std::string getHintDescription(int n) const;
    int getNofImages(int n) const;
    std::string getHintImagePath(int n, int i) const;
    std::vector<double> getFrameDelays(int n) const;

    // The word the grid hands to the question screen.
    void setSelectedWordNum(int n) { selectedWord_ = n; }
    int getSelectedWordNum() const { return selectedWord_; }
    void setSelectedWordInfo(const std::vector<int>& knownCharacters, const std::vector<int>& wordTags) {
        knownCharacters_ = knownCharacters;
        wordTags_ = wordTags;
    }
    std::vector<int> getKnownCharacters() const { return knownCharacters_; }
    std::vector<int> getWordTagsInWord() const { return wordTags_; }
    void setChestLetterPos(int p) { chestLetterPos_ = p; }
    int getChestLetterPos() const { return chestLetterPos_; }

    // Levels and order (PuzzleProgress.cpp).
    int getLevelSate(int level) const;
    void unlockNextLevel();
    // The unlock animation is owed to the category whose level was just finished, no other.
    void setShowAnimUnlocked(bool b) {
        showAnimUnlocked_ = b;
        animCategory_ = b ? category_ : std::string();
    }
    bool getShowAnimUnlocked() const { return showAnimUnlocked_ && animCategory_ == category_; }
    std::vector<int> getGeneratedRandLevelsOrder(const std::string& category);
    void setGeneratedRandLevelsOrder(const std::string& category, const std::vector<int>& order);
    std::vector<int> generateRandomLevels(const std::string& category, const std::vector<int>& start);
    void fixLevelOrderIssue(const std::vector<int>& order);
    int getCategoryProgressPercentage(const std::string& category);
    int getUnlockedLevelByAd(const std::string& category) const;
    void setUnlockedLevelByAd(const std::string& category, int level);
    bool canUnlockLevelWithAd(const std::string& category) const;

    // Word progress of a level of the current category.
    void saveProgress(int level, const std::vector<bool>& solved, const std::vector<bool>& hintUsed);
    void setProgressSaved(int level, bool saved);
    bool isProgressSaved(int level) const;
    std::vector<bool> getWordSolveStatus(const std::string& category, int level) const;
    int getWordSolveCount(const std::string& category, int level) const;
    std::vector<bool> getHintUsedWordsStatus(int level) const;
    void enableHintUsedTracking(int level);
    bool isHintUsedTrackingEnabled(int level) const;

    // Question records of the current category and level.
    void saveKeysState(int word, const std::string& letters, const std::vector<int>& states,
                       const std::vector<int>& positions);
    bool iskeysStateSaved(int word) const;
    std::string getSavedKeyString(int word) const;
    std::vector<int> getSavedKeysState(int word);
    void discardKeysState(int word);
    void saveUsedHint(int word, int hintType);
    std::string getUsedHints(int word) const;
    void setAdUsedToExposeLetter(int word);
    bool isAdUsedToExposeLetter(int word) const;

    // Categories.
    bool isCategoryLocked(const std::string& id) const;
    bool isCategoryUnlockedForever(const std::string& id) const;
    void setCategoryUnlocked(const std::string& id);
    void setCategoryLocked(const std::string& id);
    bool isCategoryForTutorial(const std::string& id) const;
    int getUnlockedcatgoriesCount() const;
    int getCompletedCatgoriesCount() const;

    // Tutorial and totals.
    bool isTutorialHintShown() const;
    void setTutorialHintShown();
    int getCurrTutorialHint() const;
    void incrCurrTutorialHint();
    int getTutorialHintWordNum(WordOrientation orientation) const;
    bool isTutorialCategoryUnlocked() const;
    void setTutorialCategoryUnlocked();
    int incrTotalQuestionComplete();
    int getTotalQuestionComplete() const;

    // Plain rules, public for their tests.
    static std::string dailyQuizIdFor(int day, int month, int year);
    static std::string dailyQuizFolderFor(int day, int month, int year);
    // L * 10 plus the integer part of solved * 10 / words (nothing when words is 0).
    static int progressPercentage(int level, int solved, int words);
    // A name from a file or the network that may stand in a path: no separators, no "..".
    static bool isSafePathPart(const std::string& name);
    // Run once the tutorial hint is first marked shown (the bridge shows the banner then).
    static void setTutorialShownHook(std::function<void()> hook);
    // A progress key: fmt filled with the category, then the level (and the word).
    static std::string progressKey(const char* fmt, const std::string& category, int level);
    static std::string progressKey(const char* fmt, const std::string& category, int level, int word);
    // A downloadable category's id: 1 to 64 of A-Z, a-z, 0-9, '_' and '-'.
    static bool isCategoryIdValid(const std::string& id);
    // The level file of a category, packaged or downloaded.
    std::string levelFilePath(const std::string& category) const;

private:
    static std::function<void()>& tutorialShownHook();
    bool isSocialSignedIn() const;
    PuzzleHelper();
    const rapidjson::Value* wordAt(int n) const;
    const rapidjson::Value* currentLevel() const;
    std::string keyWord(const char* fmt, int word) const;
    std::string keyLevel(const char* fmt, int level) const;

    std::string category_;
    std::string dailyQuizId_;
    std::string dailyQuizDir_;
    int level_ = 0;
    int levelIndex_ = 0;

    std::vector<std::string> ids_, titles_, icons_, descs_;
    std::vector<std::string> locked_, remote_, starting_, videoUnlock_, tutorial_;
    // The levels of the file in play (shared with the level cache; never null).
    std::shared_ptr<const content::LevelText> levels_;

    int selectedWord_ = 0;
    std::vector<int> knownCharacters_;
    std::vector<int> wordTags_;
    int chestLetterPos_ = -1;
    bool remoteMerged_ = false;
    bool showAnimUnlocked_ = false;
    std::string animCategory_;
};

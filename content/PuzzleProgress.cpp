// PuzzleProgress.cpp: PuzzleHelper's progress records in the settings store.
#include <algorithm>
#include <cstdio>

#include "content/CategoryLists.h"
#include "content/JsonRead.h"
#include "content/LevelCache.h"
#include "content/LevelOrderRules.h"
#include "content/PuzzleHelper.h"
#include "engine/core/Clock.h"
#include "engine/services/FileUtils.h"
#include "engine/services/SettingsStore.h"
#include "platform/PlatformCalls.h"

namespace {

// Keeps the player's progress in the settings store: the level reached and play order per
// category, solved words per level, key states and hints per word, category locks and tutorial
// flags. Keys are built from a format plus the category, level and word, and the shorter key
// helpers take these from the current selection, so category_ and level_ must be right before a
// record is touched. Lists are stored as small JSON texts and checked again when read. Writers
// flush after their changes, and finishing a level advances level_ before clearing records, so the
// clearing applies to the new level.
eng::SettingsStore* store() { return eng::SettingsStore::getInstance(); }

std::string fmtLevel(const char* fmt, const std::string& cat, int level) {
    return PuzzleHelper::progressKey(fmt, cat, level);
}

std::string fmtWord(const char* fmt, const std::string& cat, int level, int word) {
    return PuzzleHelper::progressKey(fmt, cat, level, word);
}

// StringRef keeps a pointer to key instead of copying it, so key must outlive the document;
// callers pass literals. For "levels_order" and 0, 2, 1 the text is {"levels_order":[0,2,1]}.
std::string writeIntArrayObject(const char* key, const std::vector<int>& v) {
    rapidjson::Document d;
    d.SetObject();
    rapidjson::Value arr(rapidjson::kArrayType);
    for (int x : v) arr.PushBack(x, d.GetAllocator());
    d.AddMember(rapidjson::StringRef(key), arr, d.GetAllocator());
    return jsonread::write(d);
}

// One flag per word of the loaded level, set for each in-range number listed under key.
std::vector<bool> flagsFrom(const std::string& text, const char* key, int words) {
    // A negative word count is treated as 0. With 5 words and the list 0, 3, 9, flags 0 and 3 are
    // set and 9 is ignored. Text that does not parse as an object leaves all flags false.
    std::vector<bool> out(static_cast<size_t>(std::max(words, 0)), false);
    rapidjson::Document d;
    if (!jsonread::parse(d, text) || !d.IsObject()) return out;
    for (int n : jsonread::intArray(d, key))
        if (n >= 0 && n < words) out[n] = true;
    return out;
}

// Clearing a level's question records covers word numbers 0 to 19.
constexpr int kQuestionRecordsPerLevel = 20;

}  // namespace

// fmt must hold %s and then %d, since the arguments follow in that order:
// "category_%s_level_%d_progress_saved" with "music" and 3 gives
// "category_music_level_3_progress_saved". The buffer bounds the key to 511 characters.
std::string PuzzleHelper::progressKey(const char* fmt, const std::string& category, int level) {
    char buf[512];
    std::snprintf(buf, sizeof buf, fmt, category.c_str(), level);
    return buf;
}

// As above, but fmt needs a second %d for the word, placed after the level.
std::string PuzzleHelper::progressKey(const char* fmt, const std::string& category, int level, int word) {
    char buf[512];
    std::snprintf(buf, sizeof buf, fmt, category.c_str(), level, word);
    return buf;
}

std::string PuzzleHelper::keyLevel(const char* fmt, int level) const { return fmtLevel(fmt, category_, level); }

// The level comes from level_, not from the caller, so the same word number addresses a different
// record once the level changes.
std::string PuzzleHelper::keyWord(const char* fmt, int word) const {
    return fmtWord(fmt, category_, level_, word);
}

// ---- levels and order ----------------------------------------------------------------------

int PuzzleHelper::getLevelSate(int level) const {
    // 0 is a finished level, 1 the current one and 2 one still ahead. At level_ 3, level 2 gives 0
    // and level 4 gives 2; at level_ 10 all ten levels give 0.
    if (level < level_) return 0;
    if (level == level_) return 1;
    return 2;
}

void PuzzleHelper::unlockNextLevel() {
    // A finished category has no next level (10 is the last state).
    if (level_ >= 10) return;
    const int old = level_;
    // Moved on before the cleanup below, because keyWord reads level_: the records discarded must
    // belong to the level about to start.
    level_ = old + 1;
    // Going from 9 to 10 completes the category. The order has no entry 10, so levelIndex_ keeps
    // pointing at the last level played.
    if (old != 9) {
        std::vector<int> order = getGeneratedRandLevelsOrder(category_);
        if (level_ >= 0 && level_ < static_cast<int>(order.size())) levelIndex_ = order[level_];
    }
    store()->setIntegerForKey("category_" + category_ + "_level", level_);
    store()->flush();
    setShowAnimUnlocked(true);
    // Removes leftover progress under the new level's keys so that it starts with no solved words.
    setProgressSaved(level_, false);
    for (int w = 0; w < kQuestionRecordsPerLevel; ++w) discardKeysState(w);
}

// Returns the stored order when it is complete. Otherwise it builds one and stores it, so this
// getter can write to the settings. The levels already listed are handed on as the part that keeps
// its place.
std::vector<int> PuzzleHelper::getGeneratedRandLevelsOrder(const std::string& category) {
    std::string text = store()->getStringForKey("generated_rand_levels_order_" + category, "");
    rapidjson::Document d;
    std::vector<int> start;
    if (!jsonread::parse(d, text) || !d.IsObject()) {
        // With no readable order, the levels up to the one reached keep their natural places: at
        // level 4 start is 0 to 4 and only the rest is shuffled. The clamp turns the finished
        // state 10 into 9, giving the full list 0 to 9, which is returned below without being
        // stored.
        int reached = std::clamp(getLevel(category), 0, levelorder::kLevels - 1);
        for (int i = 0; i <= reached; ++i) start.push_back(i);
    } else {
        start = jsonread::intArray(d, "levels_order");
    }
    // A stored order of ten that is not a permutation of 0..9 would index past the level file.
    if (levelorder::isPermutation(start)) return start;
    return generateRandomLevels(category, start);
}

void PuzzleHelper::setGeneratedRandLevelsOrder(const std::string& category, const std::vector<int>& order) {
    store()->setStringForKey("generated_rand_levels_order_" + category, writeIntArrayObject("levels_order", order));
    store()->flush();
}

std::vector<int> PuzzleHelper::generateRandomLevels(const std::string& category, const std::vector<int>& start) {
    const double micros = eng::Clock::getInstance().wallTime() * 1e6;
    // A negative time is raised to 0 first, since converting a negative double to an unsigned
    // integer is undefined.
    const uint32_t seed = levelorder::seedFromMicros(static_cast<uint64_t>(micros < 0 ? 0 : micros));
    std::vector<int> result = levelorder::generate(start, seed);
    // Stored at once so that later calls return this same order; a second shuffle would put other
    // words behind the player's saved progress.
    setGeneratedRandLevelsOrder(category, result);
    return result;
}

// The level number may now lead to another level of the file, so solved words and question records
// kept for the current level no longer fit and are removed. level_ itself does not change.
// category_ and level_ must already be set, as init does.
void PuzzleHelper::fixLevelOrderIssue(const std::vector<int>& order) {
    setGeneratedRandLevelsOrder(category_, levelorder::fix(order));
    setProgressSaved(level_, false);
    for (int w = 0; w < kQuestionRecordsPerLevel; ++w) discardKeysState(w);
}

// Each level is worth 10 points and the division drops the fraction: level 3 with 4 of 15 words
// solved gives 30 + 40 / 15 = 32. The zero check also prevents a division by zero.
int PuzzleHelper::progressPercentage(int level, int solved, int words) {
    int base = level * 10;
    if (words <= 0) return base;
    return base + solved * 10 / words;
}

int PuzzleHelper::getCategoryProgressPercentage(const std::string& category) {
    const int L = getLevel(category);
    // The value for whole levels alone, returned whenever the details of the current level cannot
    // be read.
    const int base = L * 10;
    // A finished category is exactly 100 and has no current level to look into.
    if (L == 10 || L < 0) return progressPercentage(L, 0, 0);
    const std::string path = levelFilePath(category);
    const bool fileThere = eng::FileUtils::getInstance()->isFileExist(path);
    if (store()->getBoolForKey(fmtLevel("category_%s_level_%d_progress_saved", category, L), false) && fileThere) {
        std::shared_ptr<const content::LevelText> file =
            content::LevelCache::shared().load(eng::FileUtils::getInstance()->fullPathForFilename(path));
        if (!file) return base;
        const rapidjson::Document& level = file->doc;
        std::vector<int> order = getGeneratedRandLevelsOrder(category);
        if (L >= static_cast<int>(order.size())) return base;
        // The level number has to go through the play order before it can index the file;
        // otherwise the word total would come from a different level than the one played.
        const int index = order[L];
        if (index < 0 || index >= static_cast<int>(level.Size()) || !level[index].IsArray()) return base;
        const int words = static_cast<int>(level[index].Size());
        rapidjson::Document saved;
        if (!jsonread::parse(saved, store()->getStringForKey(
                                        fmtLevel("category_%s_level_%d_progress_saved_data", category, L))) ||
            !saved.IsObject())
            return base;
        // Counts the entries of the list as stored. With L 4 and 3 entries for a level of 12 words
        // the result is 40 + 30 / 12 = 42.
        const int solved = static_cast<int>(jsonread::intArray(saved, "solved_words").size());
        return progressPercentage(L, solved, words);
    }
    // For a remote category whose level file is not on the device, the word total and the solved
    // words come from its saved summary, so progress can be shown without the file.
    if (isCategoryRemote(category) && !fileThere) {
        rapidjson::Document d;
        if (!jsonread::parse(d, store()->getStringForKey("remote_category_" + category + "_save_data"))) return base;
        const rapidjson::Value* info = jsonread::member(d, "saved_category_info");
        const rapidjson::Value* ld = info ? jsonread::member(*info, "ld") : nullptr;
        if (!ld) return base;
        const rapidjson::Value* tw = jsonread::member(*ld, "tw");
        if (!tw || !tw->IsNumber()) return base;
        const rapidjson::Value* a = jsonread::member(*ld, "a");
        const rapidjson::Value* dn = jsonread::member(*ld, "d");
        // The lengths of the two lists are added, and a list that is missing or not an array
        // counts as 0. With "tw" 20, 3 entries in "a" and 2 in "d" at level 1, the result is 10 +
        // 50 / 20 = 12.
        int solved = (a && a->IsArray() ? static_cast<int>(a->Size()) : 0) +
                     (dn && dn->IsArray() ? static_cast<int>(dn->Size()) : 0);
        return progressPercentage(L, solved, jsonread::integer(*ld, "tw"));
    }
    return base;
}

// -1 means no level of this category has been recorded as unlocked by an ad.
int PuzzleHelper::getUnlockedLevelByAd(const std::string& category) const {
    return store()->getIntegerForKey("video_ad_unlocked_level_" + category, -1);
}

void PuzzleHelper::setUnlockedLevelByAd(const std::string& category, int level) {
    store()->setIntegerForKey("video_ad_unlocked_level_" + category, level);
    store()->flush();
}

bool PuzzleHelper::canUnlockLevelWithAd(const std::string& category) const {
    return std::find(videoUnlock_.begin(), videoUnlock_.end(), category) != videoUnlock_.end();
}

// ---- word progress -------------------------------------------------------------------------

void PuzzleHelper::saveProgress(int level, const std::vector<bool>& solved, const std::vector<bool>& hintUsed) {
    rapidjson::Document d;
    d.SetObject();
    auto& al = d.GetAllocator();
    rapidjson::Value s(rapidjson::kArrayType), h(rapidjson::kArrayType);
    // Word numbers are stored rather than flags: solved flags true, false, true become [0,2].
    // flagsFrom turns them back.
    for (size_t i = 0; i < solved.size(); ++i)
        if (solved[i]) s.PushBack(static_cast<int>(i), al);
    for (size_t i = 0; i < hintUsed.size(); ++i)
        if (hintUsed[i]) h.PushBack(static_cast<int>(i), al);
    d.AddMember("solved_words", s, al);
    // AddMember moves the arrays into the document, so s and h are empty from here on.
    d.AddMember("hint_used_words", h, al);
    // The words and the flag that makes them count go in one commit.
    store()->setStringForKey(keyLevel("category_%s_level_%d_progress_saved_data", level), jsonread::write(d));
    setProgressSaved(level, true);
}

void PuzzleHelper::setProgressSaved(int level, bool saved) {
    if (saved) {
        store()->setBoolForKey(keyLevel("category_%s_level_%d_progress_saved", level), true);
    } else {
        // The flag and its data are deleted together, so no old word list is left for a reader
        // that looks at the data without checking the flag.
        store()->deleteValueForKey(keyLevel("category_%s_level_%d_progress_saved", level));
        store()->deleteValueForKey(keyLevel("category_%s_level_%d_progress_saved_data", level));
    }
    store()->flush();
}

bool PuzzleHelper::isProgressSaved(int level) const {
    return store()->getBoolForKey(keyLevel("category_%s_level_%d_progress_saved", level), false);
}

// The category and level choose the record, but the number of flags comes from the level loaded
// now. The two should be the same level for the flags to line up with its words.
std::vector<bool> PuzzleHelper::getWordSolveStatus(const std::string& category, int level) const {
    return flagsFrom(store()->getStringForKey(fmtLevel("category_%s_level_%d_progress_saved_data", category, level)),
                     "solved_words", getTotalWords());
}

// Needs no loaded level, unlike getWordSolveStatus, because it takes the length of the stored
// list. An unreadable record counts as 0.
int PuzzleHelper::getWordSolveCount(const std::string& category, int level) const {
    rapidjson::Document d;
    if (!jsonread::parse(d, store()->getStringForKey(
                                fmtLevel("category_%s_level_%d_progress_saved_data", category, level))) ||
        !d.IsObject())
        return 0;
    return static_cast<int>(jsonread::intArray(d, "solved_words").size());
}

std::vector<bool> PuzzleHelper::getHintUsedWordsStatus(int level) const {
    return flagsFrom(store()->getStringForKey(keyLevel("category_%s_level_%d_progress_saved_data", level)),
                     "hint_used_words", getTotalWords());
}

void PuzzleHelper::enableHintUsedTracking(int level) {
    // Has its own key, which setProgressSaved does not delete, so the setting outlives a progress
    // reset.
    store()->setBoolForKey(keyLevel("enable_hint_used_tracking_%s_%d", level), true);
    store()->flush();
}

bool PuzzleHelper::isHintUsedTrackingEnabled(int level) const {
    return store()->getBoolForKey(keyLevel("enable_hint_used_tracking_%s_%d", level), false);
}

// ---- question records ----------------------------------------------------------------------

void PuzzleHelper::saveKeysState(int word, const std::string& letters, const std::vector<int>& states,
                                 const std::vector<int>& positions) {
    // States and positions share one list, states first, and a missing position is filled with 0.
    // States 1, 0, 2 with positions 4, 5 give 1, 0, 2, 4, 5, 0. The length is therefore twice the
    // number of states, and a reader finds the positions in the second half.
    std::vector<int> all = states;
    for (size_t i = 0; i < states.size(); ++i) all.push_back(i < positions.size() ? positions[i] : 0);
    store()->setStringForKey(keyWord("saved_keys_state_%s_%d_%d", word), writeIntArrayObject("saved_key_states", all));
    store()->setStringForKey(keyWord("saved_keys_string_%s_%d_%d", word), letters);
    // The flag iskeysStateSaved reads is set after both records and shares their flush.
    store()->setBoolForKey(keyWord("keys_state_%s_%d_%d", word), true);
    store()->flush();
}

bool PuzzleHelper::iskeysStateSaved(int word) const {
    return store()->getBoolForKey(keyWord("keys_state_%s_%d_%d", word), false);
}

std::string PuzzleHelper::getSavedKeyString(int word) const {
    return store()->getStringForKey(keyWord("saved_keys_string_%s_%d_%d", word), "");
}

// Returns the combined list from saveKeysState. A record that is not a JSON object is discarded
// along with the word's flag, letters and hints, so iskeysStateSaved stops reporting it; that is
// why this getter is not const.
std::vector<int> PuzzleHelper::getSavedKeysState(int word) {
    rapidjson::Document d;
    if (!jsonread::parse(d, store()->getStringForKey(keyWord("saved_keys_state_%s_%d_%d", word))) || !d.IsObject()) {
        discardKeysState(word);
        return {};
    }
    return jsonread::intArray(d, "saved_key_states");
}

// Also forgets which hints were used for the word. The flag for a letter exposed by an ad lies
// under a separate key and stays.
void PuzzleHelper::discardKeysState(int word) {
    store()->deleteValueForKey(keyWord("keys_state_%s_%d_%d", word));
    store()->deleteValueForKey(keyWord("saved_keys_string_%s_%d_%d", word));
    store()->deleteValueForKey(keyWord("saved_keys_state_%s_%d_%d", word));
    store()->deleteValueForKey(keyWord("saved_used_hints_information_%s_%d_%d", word));
    store()->flush();
}

void PuzzleHelper::saveUsedHint(int word, int hintType) {
    rapidjson::Document d;
    // With no hints yet, getUsedHints supplies "[]", so the first hint needs no special case.
    // Using hint 1 and then 3 stores [1,3]; repeats are kept. A record that is not an array is
    // left as it is.
    if (!jsonread::parse(d, getUsedHints(word)) || !d.IsArray()) return;
    // Rewritten through the writer rather than by splicing text, so the record stays valid JSON.
    d.PushBack(hintType, d.GetAllocator());
    store()->setStringForKey(keyWord("saved_used_hints_information_%s_%d_%d", word), jsonread::write(d));
    store()->flush();
}

std::string PuzzleHelper::getUsedHints(int word) const {
    return store()->getStringForKey(keyWord("saved_used_hints_information_%s_%d_%d", word), "[]");
}

void PuzzleHelper::setAdUsedToExposeLetter(int word) {
    store()->setBoolForKey(keyWord("ad_used_to_expose_letter_%s_%d_%d", word), true);
    store()->flush();
}

bool PuzzleHelper::isAdUsedToExposeLetter(int word) const {
    return store()->getBoolForKey(keyWord("ad_used_to_expose_letter_%s_%d_%d", word), false);
}

// ---- categories ----------------------------------------------------------------------------

bool PuzzleHelper::isCategoryLocked(const std::string& id) const {
    // Tested first, so tutorial categories are open whatever their stored flag says, until the
    // tutorial counts as shown. After that the stored flag decides, and a lockable category
    // without one is locked.
    if (isCategoryForTutorial(id)) return false;
    if (id == "social") return !isSocialSignedIn();
    if (std::find(locked_.begin(), locked_.end(), id) != locked_.end())
        return store()->getBoolForKey("is_category_locked_" + id, true);
    return false;
}

// Leaves out the temporary opening of tutorial categories, so one of them can be unlocked for
// isCategoryLocked and still be false here. Ids outside the lockable list are true only if they
// are starting categories.
bool PuzzleHelper::isCategoryUnlockedForever(const std::string& id) const {
    if (id == "social") return isSocialSignedIn();
    if (std::find(locked_.begin(), locked_.end(), id) != locked_.end())
        return !store()->getBoolForKey("is_category_locked_" + id, true);
    return isCategoryFreeToStart(id);
}

void PuzzleHelper::setCategoryUnlocked(const std::string& id) {
    // The state of "social" follows the sign-in flag, so no lock flag is written for it.
    if (id == "social") return;
    store()->setBoolForKey("is_category_locked_" + id, false);
    store()->flush();
    // Unlocking a category ends the tutorial, and with it the free opening isCategoryForTutorial
    // gives; the other tutorial categories return to their own lock flags.
    setTutorialHintShown();
}

void PuzzleHelper::setCategoryLocked(const std::string& id) {
    if (id == "social") return;
    store()->setBoolForKey("is_category_locked_" + id, true);
    store()->flush();
}

bool PuzzleHelper::isCategoryForTutorial(const std::string& id) const {
    if (isTutorialHintShown()) return false;
    return std::find(tutorial_.begin(), tutorial_.end(), id) != tutorial_.end();
}

// Goes through the lockable categories only, so starting ones are not counted, while those open
// for the tutorial are.
int PuzzleHelper::getUnlockedcatgoriesCount() const {
    int n = 0;
    for (const std::string& id : locked_)
        if (!isCategoryLocked(id)) ++n;
    return n;
}

int PuzzleHelper::getCompletedCatgoriesCount() const {
    int n = 0;
    // Level 10 is reached once all ten levels are finished.
    for (const std::string& id : ids_)
        if (getLevel(id) == 10) ++n;
    return n;
}

// ---- tutorial and totals -------------------------------------------------------------------

bool PuzzleHelper::isTutorialHintShown() const {
    // Either the separate across and down flags together or the single flag is enough; one
    // direction alone is not.
    return (store()->getBoolForKey("tutorial-hint-shown-across", false) &&
            store()->getBoolForKey("tutorial-hint-shown-down", false)) ||
           store()->getBoolForKey("tutorial-hint-shown", false);
}

void PuzzleHelper::setTutorialHintShown() {
    // Keeps the event and the hook from firing again. The flag is stored before the hook runs, so
    // a hook that leads back here returns at once.
    if (isTutorialHintShown()) return;
    store()->setBoolForKey("tutorial-hint-shown", true);
    store()->flush();
    PCTrackEvent("How To Play Completion", "");
    // Calling an empty std::function throws, so the hook is tested first; none has to be
    // installed.
    if (tutorialShownHook()) tutorialShownHook()();
}

std::function<void()>& PuzzleHelper::tutorialShownHook() {
    // A static inside the function is built on first use, so the hook can be set safely even
    // during the start-up of other static objects.
    static std::function<void()> hook;
    return hook;
}

void PuzzleHelper::setTutorialShownHook(std::function<void()> hook) { tutorialShownHook() = std::move(hook); }

bool PuzzleHelper::isSocialSignedIn() const { return store()->getBoolForKey(category_lists::kSocialSignInKey, false); }

// The step is counted per category, so changing category_ switches to that category's own counter.
int PuzzleHelper::getCurrTutorialHint() const {
    return store()->getIntegerForKey("tutorial-hint-show-next-" + category_, 0);
}

void PuzzleHelper::incrCurrTutorialHint() {
    store()->setIntegerForKey("tutorial-hint-show-next-" + category_, getCurrTutorialHint() + 1);
    store()->flush();
}

int PuzzleHelper::getTutorialHintWordNum(WordOrientation orientation) const {
    struct Row {
        const char* id;
        int across, down;
    };
    static const Row kRows[] = {
        {"popculture", 5, 9}, {"movies", 11, 6}, {"music", 7, 8}, {"animals", 7, 11}, {"celebrities", 10, 8},
    };
    // For "movies" this gives 11 across and 6 down; a category outside the table gives -1.
    for (const Row& r : kRows)
        if (category_ == r.id) return orientation == WORD_ORIENTATION_ACROSS ? r.across : r.down;
    return -1;
}

bool PuzzleHelper::isTutorialCategoryUnlocked() const {
    return store()->getBoolForKey("is_tutorial_category_unlocked", false);
}

void PuzzleHelper::setTutorialCategoryUnlocked() {
    store()->setBoolForKey("is_tutorial_category_unlocked", true);
    store()->flush();
}

// Returns the total including the question just added, which spares the caller a second read.
int PuzzleHelper::incrTotalQuestionComplete() {
    int n = getTotalQuestionComplete() + 1;
    store()->setIntegerForKey("total_question_completed_count", n);
    store()->flush();
    return n;
}

int PuzzleHelper::getTotalQuestionComplete() const {
    return store()->getIntegerForKey("total_question_completed_count", 0);
}

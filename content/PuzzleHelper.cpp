// PuzzleHelper.cpp: catalogue loading, level files and the word accessors of the current level.
#include "content/PuzzleHelper.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <memory>

#include "content/CategoryLists.h"
#include "content/JsonRead.h"
#include "content/LevelOrderRules.h"
#include "content/RemoteCategoryHelper.h"
#include "content/LevelCache.h"
#include "content/LevelFile.h"
#include "content/format/Scramble.h"
#include "daily/DailyQuizHelper.h"
#include "engine/services/FileUtils.h"
#include "engine/services/MessageBox.h"
#include "engine/services/SettingsStore.h"

namespace {

// Holds the category catalogue and the level in play behind one lazily built instance. The
// packaged list is read first and the remote list can be merged after it, with ids, titles, icons
// and descriptions kept as parallel arrays. init or initDailyQuiz then picks a category, a level
// and a parsed document; the word accessors read that document through currentLevel and wordAt, so
// they answer for whatever was selected last. Failed loads install a shared empty array, which
// makes the accessors return their defaults. The stored play order comes from the progress half of
// the class.
std::unique_ptr<PuzzleHelper>& slot() {
    static std::unique_ptr<PuzzleHelper> instance;
    return instance;
}

// Largest row or column getStartingPos accepts from a level file.
constexpr int kMaxBoardSide = 1000;
// Upper bound for one frame's delay; getFrameDelays cuts larger values down to it.
constexpr double kMaxFrameDelay = 60.0;

// Empty reads are retried at most twice over the life of the process.
int gEmptyReadRetries = 0;

bool contains(const std::vector<std::string>& v, const std::string& s) {
    return std::find(v.begin(), v.end(), s) != v.end();
}

// Returns -1 when s is absent. The catalogue getters use the result as the shared index into
// titles_, icons_ and descs_.
int indexOf(const std::vector<std::string>& v, const std::string& s) {
    auto it = std::find(v.begin(), v.end(), s);
    return it == v.end() ? -1 : static_cast<int>(it - v.begin());
}

// No file in play: an empty array, so the accessors need no null checks.
std::shared_ptr<const content::LevelText> noLevels() {
    // Built once and shared as const, so falling back to it is just a pointer copy. SetArray is
    // needed because a new rapidjson document is null, and Size() may only be asked of an array.
    static const std::shared_ptr<const content::LevelText> none = [] {
        auto l = std::make_shared<content::LevelText>();
        l->doc.SetArray();
        return l;
    }();
    return none;
}

}  // namespace

// The instance goes into the slot before its catalogue is loaded, so a nested getInstance call
// during loading finds it instead of building a second one.
PuzzleHelper* PuzzleHelper::getInstance() {
    if (!slot()) {
        slot().reset(new PuzzleHelper());
        slot()->loadcategoriesJSON();
    }
    return slot().get();
}

void PuzzleHelper::destroyInstance() { slot().reset(); }

PuzzleHelper::PuzzleHelper() {
    levels_ = noLevels();
    starting_ = category_lists::starting();
    videoUnlock_ = category_lists::videoUnlock();
    tutorial_ = {"popculture", "movies", "music", "animals"};
}

// Each entry adds one element to all four parallel arrays; adding to fewer would shift every later
// title, icon and description. The arrays are appended to, not cleared, so this is meant to run
// once per instance.
void PuzzleHelper::loadcategoriesJSON() {
    std::string text = eng::FileUtils::getInstance()->getStringFromFile("puzzles/categories.json");
    rapidjson::Document d;
    if (!jsonread::parse(d, text) || !d.IsArray()) {
        eng::MessageBox::show("No categories!", "No Categories found");
        return;
    }
    for (auto& e : d.GetArray()) {
        std::string id = jsonread::str(e, "id");
        ids_.push_back(id);
        titles_.push_back(jsonread::str(e, "title"));
        icons_.push_back(jsonread::str(e, "img"));
        descs_.push_back(jsonread::str(e, "desc"));
        // A category outside the starting list counts as lockable; whether it is locked right now
        // is decided later from the settings.
        if (!contains(starting_, id)) locked_.push_back(id);
    }
}

// Has to follow loadcategoriesJSON, because the duplicate check compares against the ids already
// present. The merged flag is set before reading, so a failed read is not repeated by this
// instance and its message appears once.
void PuzzleHelper::loadRemoteCategoriesJSON() {
    if (remoteMerged_) return;
    remoteMerged_ = true;
    std::string path = RemoteCategoryHelper::getInstance()->getWritePath() + "category-metadata.json";
    std::string text = eng::FileUtils::getInstance()->getStringFromFile(path);
    rapidjson::Document d;
    if (!jsonread::parse(d, text) || !d.IsObject()) {
        eng::MessageBox::show("remote JSON error!", "No Remote Categories found");
        return;
    }
    const rapidjson::Value* cats = jsonread::member(d, "categories");
    if (!cats || !cats->IsArray()) return;
    for (auto& e : cats->GetArray()) {
        if (!e.IsObject()) continue;
        const rapidjson::Value* idv = jsonread::member(e, "id");
        if (!idv || !idv->IsString()) continue;
        std::string id(idv->GetString(), idv->GetStringLength());
        // The id names a folder in the download folder; one that repeats a packaged or an
        // earlier id would hide that category, so it is skipped too.
        if (!isCategoryIdValid(id) || contains(ids_, id)) continue;
        // A missing text field is acceptable, but one of another type rejects the entry. This is
        // settled before the first push_back so that a rejected entry leaves the parallel arrays
        // aligned.
        bool typed = true;
        for (const char* k : {"title", "description", "img"}) {
            const rapidjson::Value* v = jsonread::member(e, k);
            if (v && !v->IsString()) typed = false;
        }
        if (!typed) continue;
        ids_.push_back(id);
        if (!contains(starting_, id)) locked_.push_back(id);
        remote_.push_back(id);
        titles_.push_back(jsonread::str(e, "title"));
        descs_.push_back(jsonread::str(e, "description"));
        std::string icon = jsonread::str(e, "img", id);
        // The icon falls back to the category id, both when the file gives none and when the given
        // name could not stand as a single path part.
        icons_.push_back(isSafePathPart(icon) ? icon : id);
    }
}

// An unknown id yields the literal text "null" here, an empty string for the description and the
// id itself for the icon.
std::string PuzzleHelper::getCategoryTitle(const std::string& id) const {
    int i = indexOf(ids_, id);
    return i < 0 ? "null" : titles_[i];
}

std::string PuzzleHelper::getCategoryDescription(const std::string& id) const {
    int i = indexOf(ids_, id);
    return i < 0 ? "" : descs_[i];
}

std::string PuzzleHelper::getCategoryIcon(const std::string& id) const {
    int i = indexOf(ids_, id);
    return i < 0 ? id : icons_[i];
}

bool PuzzleHelper::isCategoryRemote(const std::string& id) const { return contains(remote_, id); }

bool PuzzleHelper::isCategoryFreeToStart(const std::string& id) const { return contains(starting_, id); }

bool PuzzleHelper::isCategoryIdValid(const std::string& id) {
    if (id.empty() || id.size() > 64) return false;
    // The unsigned type matters: std::isalnum has undefined behaviour for negative char values,
    // which bytes above 127 can be.
    for (unsigned char c : id)
        if (!std::isalnum(c) && c != '_' && c != '-') return false;
    return true;
}

// Accepts one path component: "a.b.webp" passes, while "a..b", "a/b", "c:x" and names with control
// characters are refused.
bool PuzzleHelper::isSafePathPart(const std::string& name) {
    if (name.empty() || name == "." || name == "..") return false;
    if (name.find("..") != std::string::npos) return false;
    for (unsigned char c : name)
        if (c == '/' || c == '\\' || c == ':' || c < 0x20) return false;
    return true;
}

// ---- level loading -------------------------------------------------------------------------

bool PuzzleHelper::init(const std::string& category, bool load) {
    category_ = category;
    level_ = getLevel(category);
    // A finished category (level 10) or a call with load false succeeds without touching levels_
    // or levelIndex_, so the word accessors still show the previously loaded document.
    if (level_ == 10 || !load) return true;
    if (level_ < 0 || level_ > 9) return false;
    std::vector<int> order = getGeneratedRandLevelsOrder(category);
    // fixLevelOrderIssue stores a repaired order and clears the progress of the current level, so
    // the order is read again rather than used from the local copy.
    if (order.size() == 10 && order[0] >= 3) {
        fixLevelOrderIssue(order);
        order = getGeneratedRandLevelsOrder(category);
    }
    if (level_ >= static_cast<int>(order.size())) return false;
    // Translates progress into a position in the file: with level_ 2 and an order starting 0, 1,
    // 5, the level shown is element 5 of the array.
    levelIndex_ = order[level_];
    if (!loadEncryptedJson()) return false;
    // A file with fewer levels than the play order names (or an empty level) has no words to
    // show: the player is told instead of getting a dark board.
    if (getTotalWords() == 0) {
        std::fprintf(stderr, "puzzles: %s has no level %d (the file holds %u)\n", levelFilePath(category_).c_str(),
                     levelIndex_, static_cast<unsigned>(levels_->doc.Size()));
        eng::MessageBox::show("No Levels!", "No Levels found");
        return false;
    }
    return true;
}

// "music" gives puzzles/en_music.json when packaged; a remote id x gives x/en_x.json below the
// download folder.
std::string PuzzleHelper::levelFilePath(const std::string& category) const {
    if (isCategoryRemote(category))
        return RemoteCategoryHelper::getInstance()->getWritePath() + category + "/en_" + category + ".json";
    return "puzzles/en_" + category + ".json";
}


bool PuzzleHelper::loadEncryptedJson() {
    // The next level of the category in play is in the file already parsed: the cache hands
    // it back after one stat.
    const std::string path = eng::FileUtils::getInstance()->fullPathForFilename(levelFilePath(category_));
    content::LevelCache& cache = content::LevelCache::shared();
    std::shared_ptr<const content::LevelText> levels = cache.load(path);
    // The retry budget is shared by all loads and is not refilled, so once two retries are spent a
    // failing file is tried just once. An empty path is not retried.
    while (!levels && !path.empty() && gEmptyReadRetries < 2) {
        ++gEmptyReadRetries;
        levels = cache.load(path);
    }
    if (!levels) {
        levels_ = noLevels();
        eng::MessageBox::show("No Levels!", "No Levels found");
        return false;
    }
    levels_ = std::move(levels);
    return true;
}

// Zero padding keeps dates distinct: 5 February 2019 gives "20190205".
std::string PuzzleHelper::dailyQuizIdFor(int day, int month, int year) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%d%02d%02d", year, month, day);
    return buf;
}

// From February 2019 on the folder is month and day alone, so 5 February 2019 gives "0205" and the
// same name returns each year. 31 January 2019 still gives the full "20190131". Progress keys use
// the id, which keeps the year.
std::string PuzzleHelper::dailyQuizFolderFor(int day, int month, int year) {
    if (year > 2019 || (year == 2019 && month > 1)) {
        char buf[16];
        std::snprintf(buf, sizeof buf, "%02d%02d", month, day);
        return buf;
    }
    return dailyQuizIdFor(day, month, year);
}

// The "dailyquiz" prefix put into category_ is what isCategoryDailyQuiz looks for, and it gives
// each quiz its own progress keys. A quiz is the first level of its own file, hence both indexes
// 0. These fields are set before parsing, so after a failure the quiz is still the selected
// category, with no words.
bool PuzzleHelper::initDailyQuiz(int day, int month, int year) {
    dailyQuizId_ = dailyQuizIdFor(day, month, year);
    category_ = "dailyquiz" + dailyQuizId_;
    level_ = 0;
    levelIndex_ = 0;
    dailyQuizDir_ = dailyQuizFolderFor(day, month, year);
    std::string path = DailyQuizHelper::getInstance()->getWritePath() + dailyQuizDir_ + "/quiz.json";
    auto quiz = std::make_shared<content::LevelText>();
    if (!jsonread::parse(quiz->doc, eng::FileUtils::getInstance()->getStringFromFile(path)) || !quiz->doc.IsArray()) {
        levels_ = noLevels();
        return false;
    }
    levels_ = std::move(quiz);
    return true;
}

bool PuzzleHelper::isCategoryDailyQuiz() const { return category_.find("dailyquiz") != std::string::npos; }

int PuzzleHelper::getLevel(const std::string& category) const {
    return eng::SettingsStore::getInstance()->getIntegerForKey("category_" + category + "_level", 0);
}

// ---- word accessors ------------------------------------------------------------------------

const rapidjson::Value* PuzzleHelper::currentLevel() const {
    const rapidjson::Document& doc = levels_->doc;
    // The result points into the document held by levels_, so it must not be kept across another
    // load.
    if (!doc.IsArray() || levelIndex_ < 0 || levelIndex_ >= static_cast<int>(doc.Size())) return nullptr;
    const rapidjson::Value& l = doc[levelIndex_];
    return l.IsArray() ? &l : nullptr;
}

// Common guard of the word accessors: a bad index, no level or an entry that is not an object all
// come back as null.
const rapidjson::Value* PuzzleHelper::wordAt(int n) const {
    const rapidjson::Value* l = currentLevel();
    if (!l || n < 0 || n >= static_cast<int>(l->Size())) return nullptr;
    const rapidjson::Value& w = (*l)[n];
    return w.IsObject() ? &w : nullptr;
}

int PuzzleHelper::getTotalWords() const {
    const rapidjson::Value* l = currentLevel();
    return l ? static_cast<int>(l->Size()) : 0;
}

// Returns the letters as the grid needs them: "Star wars" becomes "STARWARS". getWordSize counts
// the same characters, so it gives 8 for this word.
std::string PuzzleHelper::getWord(int n) const {
    const rapidjson::Value* w = wordAt(n);
    std::string out;
    if (!w) return out;
    for (char c : jsonread::str(*w, "word"))
        if (c != ' ') out.push_back(static_cast<char>(std::toupper(static_cast<unsigned char>(c))));
    return out;
}

int PuzzleHelper::getWordSize(int n) const {
    const rapidjson::Value* w = wordAt(n);
    if (!w) return 0;
    std::string s = jsonread::str(*w, "word");
    return static_cast<int>(s.size() - std::count(s.begin(), s.end(), ' '));
}

// Each entry is the number of letters before a space, which is an index into getWord's result. "A
// big hit" gives 1 and 4.
std::vector<int> PuzzleHelper::getSpaceLocations(int n) const {
    std::vector<int> out;
    const rapidjson::Value* w = wordAt(n);
    if (!w) return out;
    int letters = 0;
    for (char c : jsonread::str(*w, "word")) {
        if (c == ' ') out.push_back(letters);
        else ++letters;
    }
    return out;
}

int PuzzleHelper::getWordTag(int n) const {
    const rapidjson::Value* w = wordAt(n);
    return w ? jsonread::integer(*w, "number", 0) : 0;
}

std::pair<int, int> PuzzleHelper::getStartingPos(int n) const {
    const rapidjson::Value* w = wordAt(n);
    if (!w) return {-1, -1};
    // Positions count from 1; anything beyond a board is no position, so the grid's
    // row + length arithmetic stays far from overflow.
    auto place = [&](const char* key) {
        // Row and column are judged separately: 1 becomes 0 and 1000 becomes 999, while 0, 1001 or
        // a missing key becomes -1.
        const int v = jsonread::integer(*w, key, 0);
        return v >= 1 && v <= kMaxBoardSide ? v - 1 : -1;
    };
    return {place("row"), place("column")};
}

// Case is ignored, and anything other than "across", including a missing word, counts as down.
int PuzzleHelper::getOrientation(int n) const {
    const rapidjson::Value* w = wordAt(n);
    if (!w) return WORD_ORIENTATION_DOWN;
    std::string o = jsonread::str(*w, "orientation");
    std::transform(o.begin(), o.end(), o.begin(), [](unsigned char c) { return std::tolower(c); });
    return o == "across" ? WORD_ORIENTATION_ACROSS : WORD_ORIENTATION_DOWN;
}

// 4 stands for a missing word or an unrecognised type. getHintImagePath relies on 2 to pick the
// emoji folder.
int PuzzleHelper::getWordHintType(int n) const {
    const rapidjson::Value* w = wordAt(n);
    if (!w) return 4;
    std::string t = jsonread::str(*w, "hint-type");
    if (t == "text") return 0;
    if (t == "image") return 1;
    if (t == "emojis") return 2;
    if (t == "gif") return 3;
    return 4;
}

std::string PuzzleHelper::getHintText(int n) const {
    const rapidjson::Value* w = wordAt(n);
    return w ? jsonread::str(*w, "hint-text") : std::string();
}

// A leading carriage return in the hint text is the marker for lyrics.
bool PuzzleHelper::isTextHintLyrics(int n) const {
    std::string t = getHintText(n);
    return !t.empty() && t[0] == '\r';
}

std::string PuzzleHelper::getHintCategory(int n) const {
    const rapidjson::Value* w = wordAt(n);
    return w ? jsonread::str(*w, "image-category") : std::string();
}

std::string PuzzleHelper::getHintDescription(int n) const {
    const rapidjson::Value* w = wordAt(n);
    return w ? jsonread::str(*w, "image-description") : std::string();
}

int PuzzleHelper::getNofImages(int n) const {
    const rapidjson::Value* w = wordAt(n);
    const rapidjson::Value* im = w ? jsonread::member(*w, "images") : nullptr;
    return im && im->IsArray() ? static_cast<int>(im->Size()) : 0;
}

// Every failure, from a bad index to a picture absent from disk, ends in the same error image, so
// callers get a path in any case.
std::string PuzzleHelper::getHintImagePath(int n, int i) const {
    static const std::string kMissing = "puzzles/images/img_err.webp";
    const rapidjson::Value* w = wordAt(n);
    const rapidjson::Value* im = w ? jsonread::member(*w, "images") : nullptr;
    if (!im || !im->IsArray() || i < 0 || i >= static_cast<int>(im->Size()) || !(*im)[i].IsString())
        return kMissing;
    std::string name((*im)[i].GetString(), (*im)[i].GetStringLength());
    // The name comes from a downloaded file: it must stay inside the picture folder.
    if (!isSafePathPart(name)) return kMissing;
    const std::string kind = getWordHintType(n) == 2 ? "emojis/" : "images/";
    std::string path;
    if (isCategoryDailyQuiz())
        path = DailyQuizHelper::getInstance()->getWritePath() + dailyQuizDir_ + "/" + kind + name;
    else if (isCategoryRemote(category_))
        path = RemoteCategoryHelper::getInstance()->getWritePath() + category_ + "/" + kind + name;
    else
        path = "puzzles/" + kind + name;
    return eng::FileUtils::getInstance()->isFileExist(path) ? path : kMissing;
}

// Gives one delay per image, 0.3 unless the hint text is an array with a usable number at that
// position. With three images, [0.5, -1, 90] gives 0.5, 0.3 and 60; surplus numbers are ignored.
std::vector<double> PuzzleHelper::getFrameDelays(int n) const {
    std::vector<double> out(static_cast<size_t>(getNofImages(n)), static_cast<double>(0.3f));
    const rapidjson::Value* w = wordAt(n);
    const rapidjson::Value* t = w ? jsonread::member(*w, "hint-text") : nullptr;
    if (t && t->IsArray()) {
        for (rapidjson::SizeType i = 0; i < t->Size() && i < out.size(); ++i)
            if ((*t)[i].IsNumber() && std::isfinite((*t)[i].GetDouble()) && (*t)[i].GetDouble() >= 0)
                out[i] = std::min((*t)[i].GetDouble(), kMaxFrameDelay);
    }
    return out;
}

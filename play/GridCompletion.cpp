// GridCompletion.cpp: the grid's side of answering: what the question screen is told about the
// selected word, hint reports, placing a correct word with its coins, the offers that follow,
// the completion check, completing and leaving the level, the hint dialog and saving.
#include "play/GridScene.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "app/FirebaseManager.h"
#include "app/MpbGame.h"
#include "app/MpbLabel.h"
#include "app/SceneHooks.h"
#include "daily/DailyQuizHelper.h"
#include "engine/core/Actions.h"
#include "engine/core/Animate.h"
#include "engine/core/Director.h"
#include "engine/core/EventDispatcher.h"
#include "engine/core/EventListenerTouchOneByOne.h"
#include "engine/core/Touch.h"
#include "engine/nodes/ProgressTimer.h"
#include "engine/render/SpriteFrameCache.h"
#include "play/CompletionRules.h"
#include "platform/PlatformBridge.h"
#include "rewards/Achievements.h"
#include "rewards/ChestRoomScene.h"
#include "rewards/RetentionHelper.h"
#include "rewards/SlotMachineScene.h"
#include "sync/SyncHelper.h"
#if __has_include("menus/LevelScene.h")
#include "menus/LevelScene.h"
#define TAVORA_HAVE_LEVEL_SCENE 1
#endif

namespace {

// One animation frame at 30 per second; the placement times are counted in it, so 16 tile frames
// last about 0.53 seconds.
constexpr float kF = 1.0f / 30.0f;

// Both ends are included: from 1 to 16 with block-green-%02d.png asks for block-green-01.png up to
// block-green-16.png. The format must take exactly one int. A name without a frame is skipped,
// which shortens the run.
eng::Animate* frameRun(const char* fmt, int from, int to, float delay) {
    std::vector<eng::Ptr<eng::Ref>> frames;
    eng::SpriteFrameCache* c = eng::SpriteFrameCache::getInstance();
    for (int i = from; i <= to; ++i) {
        char name[64];
        std::snprintf(name, sizeof name, fmt, i);
        if (eng::SpriteFrame* f = c->getSpriteFrameByName(name)) frames.emplace_back(f);
    }
    return eng::Animate::create(eng::Animation::create(frames, delay).get());
}

// Tests in the node's own coordinates, so its position and scale need no handling here; points
// right on the edge count as inside.
bool inside(eng::Node* n, eng::Touch* t) {
    const eng::Vec2 p = n->convertToNodeSpace(t->getLocation());
    const eng::Size& s = n->getContentSize();
    return p.x >= 0 && p.y >= 0 && p.x <= s.width && p.y <= s.height;
}

void pushScene(eng::Ptr<eng::Scene> s) {
    if (s) eng::Director::getInstance()->pushScene(s.get());
}

void replaceScene(eng::Ptr<eng::Scene> s) {
    if (s) eng::Director::getInstance()->replaceScene(s.get());
}

}  // namespace

// ---- what the question screen is told ----

std::vector<int> GridScene::findCharactersKnown() {
    // Positions count from 0 along the selected word, whether a letter came from a crossing word
    // or a hint: cells C, blank, T give 0 and 2.
    std::vector<int> known;
    const int word = puzzleHelper->getSelectedWordNum();
    std::vector<GridCell*> wc = getCellsInWord(word, WordOrientation(puzzleHelper->getOrientation(word)));
    for (size_t i = 0; i < wc.size(); ++i)
        if (!wc[i]->isEmpty()) known.push_back(int(i));
    return known;
}

// Returns a flat list of pairs, position then tag, for the cells of the selected word that carry a
// badge. Badges at positions 0 and 3 with tags 1 and 5 give 0, 1, 3, 5, so a reader must step by
// two. A cell with both badges yields the across tag only.
std::vector<int> GridScene::findWordTags() {
    std::vector<int> tags;
    const int word = puzzleHelper->getSelectedWordNum();
    std::vector<GridCell*> wc = getCellsInWord(word, WordOrientation(puzzleHelper->getOrientation(word)));
    for (size_t i = 0; i < wc.size(); ++i) {
        GridCell* c = wc[i];
        if (c->getAcrossBadge()) {
            tags.push_back(int(i));
            tags.push_back(puzzleHelper->getWordTag(c->getAcrossWordNum()));
        } else if (c->getDownBadge()) {
            tags.push_back(int(i));
            tags.push_back(puzzleHelper->getWordTag(c->getDownWordNum()));
        }
    }
    return tags;
}

// Gives the chest's position in the selected word, or -1 when the level has no chest, it is
// already paid out, or the word does not pass through it. Recording the chest as rewarded turns
// the answer to -1, so wordCorrectCallback() keeps the result in chestWon beforehand.
int GridScene::findChestLetterPos() {
    FirebaseManager* fm = FirebaseManager::getInstance();
    if (!fm->hasChestAt(level) || fm->isChestRewarded(puzzleHelper->getCategory(), level)) return -1;
    const int word = puzzleHelper->getSelectedWordNum();
    std::vector<GridCell*> wc = getCellsInWord(word, WordOrientation(puzzleHelper->getOrientation(word)));
    for (size_t i = 0; i < wc.size(); ++i)
        if (wc[i]->getChest()) return int(i);
    return -1;
}

// Looks at whether the cells hold letters, not at solvedWords: a word filled entirely by crossing
// words or hints counts as in, and so does one for which no cells are found.
bool GridScene::isWordAlreadyIn(int word) {
    for (GridCell* c : getCellsInWord(word, WordOrientation(puzzleHelper->getOrientation(word))))
        if (c->isEmpty()) return false;
    return true;
}

// ---- reports from the question screen ----

void GridScene::hintUsedCallback(GameLayer::HintType type, int word, int position) {
    // Only an exposed letter changes the board; other hint types just mark the word as hinted. The
    // position is checked against both the cells and the word's letters before either is indexed.
    if (type == GameLayer::EXPOSE_LETTER) {
        std::vector<GridCell*> wc = getCellsInWord(word, WordOrientation(puzzleHelper->getOrientation(word)));
        const std::string letters = puzzleHelper->getWord(word);
        if (position >= 0 && position < int(wc.size()) && position < int(letters.size())) {
            wc[size_t(position)]->setAlphabet(letters[size_t(position)], true);
            wc[size_t(position)]->setHintUsed(true);
            ++exposedLetterCount;
        }
    }
    // One hint of whatever type marks the whole word, which keeps it out of the free solve hint
    // count and is read again for the hint achievements in levelCompleted().
    if (word >= 0 && word < int(hintUsedWords.size())) hintUsedWords[size_t(word)] = true;
    progressChanged = true;
}

// Settles the answer first and animates afterwards. The question screen is hidden, hinted cells
// are emptied, the reward is computed and saved, and only then is wordPlaceAnim() scheduled for
// the end of the hiding time. Everything the animation shows is therefore already booked.
void GridScene::wordCorrectCallback(int word, const std::string&) {
    const float flyIn = hideGameLayer();

    if (!puzzleHelper->isTutorialHintShown()) {
        puzzleHelper->incrCurrTutorialHint();
        // While the counter is at 1 or below the tutorial goes on. Past that it ends, and the
        // running category is unlocked if it belongs to the tutorial and is not free to start.
        if (puzzleHelper->getCurrTutorialHint() > 1) {
            const std::string& category = puzzleHelper->getCategory();
            if (!puzzleHelper->isCategoryFreeToStart(category) && puzzleHelper->isCategoryForTutorial(category)) {
                puzzleHelper->setCategoryUnlocked(category);
                puzzleHelper->setTutorialCategoryUnlocked();
            }
            puzzleHelper->setTutorialHintShown();
            PCTrackEvent("Tutorial Complete", "");
            PCTrackFirebaseEvent("tutorial_complete", "");
        }
    }

    // The cells the placement will fill, one coin each: those not on the board at selection,
    // plus hint-exposed letters, which are taken off and placed again.
    std::vector<GridCell*> wc = getCellsInWord(word, WordOrientation(puzzleHelper->getOrientation(word)));
    int hintCells = 0;
    for (GridCell* c : wc)
        if (c->getHintUsed()) {
            // The cell is emptied because wordPlaceAnim() skips filled cells; a letter left in
            // place would get no tile animation and no coin.
            c->setHintUsed(false);
            c->setEmpty();
            ++hintCells;
        }
    const int reward = CompletionRules::wordReward(puzzleHelper->getWordSize(word),
                                                   int(puzzleHelper->getKnownCharacters().size()), hintCells,
                                                   exposedLetterCount);
    // The word and its coins are saved together, in one commit, before any animation: a
    // program killed at any moment has either both (the word cannot pay again) or neither.
    mpbGame->addCoins(reward, false, false);
    if (word >= 0 && word < int(solvedWords.size())) solvedWords[size_t(word)] = true;
    puzzleHelper->saveProgress(level, solvedWords, hintUsedWords);
    FirebaseManager::getInstance()->earnCoins(reward, true);
    // The balance already includes the reward, so the counter is set back by it: 100 coins and a
    // reward of 5 make 105, shown as 100 until the flying coins add 1 each.
    mpbGame->setDisplayCoins(mpbGame->getCoins() - reward);

    scheduleOnce([this](float dt) { wordPlaceAnim(dt); }, flyIn, "word-place");
    progressChanged = syncPending = true;
    // Covers the time in which the word is saved but its letters are not yet all on the board; the
    // placement-done timer clears it again.
    recreateOnEnter = true;
    if (word >= 0 && word < int(hintUsedWords.size()) && !hintUsedWords[size_t(word)])
        mpbGame->incrSolvedPuzzlesCountForFreeSolveHint();
    chestWon = findChestLetterPos() != -1;
}

// ---- placing the word ----

float GridScene::flyCoinToCounter(GridCell* cell, float t) {
    // Sends one coin from the cell to the counter, starting t seconds from now, and returns the
    // time until the counter's pulse has ended, also measured from now. Without a cell or a
    // counter icon nothing is run and 0 comes back.
    if (!cell || !coinIcon_) return 0;
    // The cell and the counter sit under different parents, so both positions go through world
    // space into this scene's space, where the coin is added.
    const eng::Vec2 from = convertToNodeSpace(gridLayer_->convertToWorldSpace(cell->getPosition())) + eng::Vec2(30, 38);
    const eng::Vec2 to = convertToNodeSpace(coinIcon_->getParent()->convertToWorldSpace(coinIcon_->getPosition()));
    const float distance = from.distance(to);
    const float d = CompletionRules::coinTravelTime(distance);
    eng::Ptr<eng::Sprite> coin = eng::Sprite::createWithSpriteFrameName("coin.png");
    if (coin) {
        coin->setName("flying-coin");
        coin->setVisible(false);
        coin->setScale(0.5f);
        coin->setOpacity(170);
        coin->setPosition(from);
        addChild(coin.get(), 1004);
        coin->runAction(eng::Sequence::create(
            {eng::DelayTime::create(t + CompletionRules::kCoinWait), eng::Show::create(), eng::FadeIn::create(kF),
             eng::ScaleTo::create(2 * kF, 0.6f), eng::ScaleTo::create(2 * kF, 0.4f),
             eng::Spawn::create({eng::MoveTo::create(d, to), eng::Sequence::create({eng::ScaleTo::create(d / 2, 1.2f),
                                                                                      eng::ScaleTo::create(d / 2, 0.5f)})}),
             eng::RemoveSelf::create()}));
    }
    const float arrival = CompletionRules::coinArrivalTime(t, distance);
    // The counting runs on the counter icon, not on the coin, so the number still goes up when the
    // coin sprite could not be created. Runs for several letters overlap on the icon.
    coinIcon_->runAction(eng::Sequence::create({eng::DelayTime::create(arrival), eng::CallFunc::create([this] {
                                                    mpbGame->addDisplayCoins(1);
                                                    if (coinLabel_) coinLabel_->setString(MpbGame::getPriceGrouped(mpbGame->getDisplayCoins()));
                                                    mpbGame->playSound("sounds/CrossWord_GetCoin.mp3");
                                                }),
                                                eng::ScaleTo::create(2 * kF, 1.2f), eng::ScaleTo::create(2 * kF, 1.0f)}));
    return arrival + 4 * kF;
}

// Fills the empty cells of the selected word one after another, kLetterStep apart, each with a
// tile animation, a sound and a coin. The times gathered in the loop drive the rest: lastAnim
// starts the shine of the whole word, and placementDuration delays the next-word pointer, the
// chest room and the level end.
void GridScene::wordPlaceAnim(float) {
    const int w = puzzleHelper->getSelectedWordNum();
    if (w < 0 || w >= int(solvedWords.size())) return;
    solvedWords[size_t(w)] = true;  // saved when the answer came in; this only shows it
    placedCells.clear();

    const std::string letters = puzzleHelper->getWord(w);
    std::vector<GridCell*> wc = getCellsInWord(w, WordOrientation(puzzleHelper->getOrientation(w)));
    float t = 0, lastT = -1, lastIcon = 0, lastAnim = 0;
    for (size_t i = 0; i < wc.size() && i < letters.size(); ++i) {
        GridCell* cell = wc[i];
        if (!cell->isEmpty()) continue;
        // This list is also the basis of the double reward: showDoubleRewardCoinAnim() pays one
        // coin for each index kept here.
        placedCells.push_back(indexOf(cell));
        cell->setAlphabet(letters[i], false);
        // Sound numbers run from 1 to 8: the letter at index 2 plays 3, and those from index 7 on
        // all play 8.
        const int sound = std::min(int(i) + 1, 8);
        if (eng::Sprite* anim = cell->getAnimSprite()) {
            anim->runAction(eng::Sequence::create(
                {eng::DelayTime::create(t), eng::CallFunc::create([this, sound] {
                     mpbGame->playSound("sounds/CrossWord_CorrectLetter_" + std::to_string(sound) + ".mp3");
                 }),
                 frameRun("block-green-%02d.png", 1, 16, kF), eng::CallFunc::create([cell] { cell->removeAnimSprite(); })}));
        }
        lastAnim = t + 16 * kF;
        if (MpbLabel* label = cell->getLetterLabel()) {
            label->setOpacity(0);
            label->setScale(0);
            label->runAction(eng::Spawn::create({eng::FadeIn::create(0.2f), eng::ScaleTo::create(0.2f, label->getMpbScale())}));
        }
        lastIcon = flyCoinToCounter(cell, t);
        lastT = t;
        t += CompletionRules::kLetterStep;
    }
    // The coin icon's run already holds the letter's own wait, and the total adds it once more.
    placementDuration = lastT < 0 ? 0 : lastT + lastIcon;

    // Once the last letter has turned, the whole word shines from light to the solved green.
    static const eng::Color3B kShine[] = {{201, 242, 141}, {192, 237, 129}, {185, 233, 116}, {172, 228, 107},
                                          {170, 223, 95},  {163, 218, 85},  {155, 212, 75},  {147, 206, 63},
                                          {140, 201, 53},  {132, 195, 42},  {125, 190, 34}};
    // Runs over the crossing letters too, so that the whole word shines together. The frame is
    // switched first, then 11 tints of one frame each follow, about 0.37 seconds in all.
    for (GridCell* cell : wc) {
        std::vector<eng::FiniteTimeAction*> seq = {eng::DelayTime::create(lastAnim), eng::CallFunc::create([cell] {
                                                       cell->setFrame(GridCell::WHITE_NS);
                                                   })};
        for (const auto& c : kShine) seq.push_back(eng::TintTo::create(kF, c.r, c.g, c.b));
        cell->runAction(eng::Sequence::create(seq));
    }
    scheduleOnce([this](float) { mpbGame->playSound("sounds/CrossWord_CorrectShine.mp3"); }, lastAnim, "correct-shine");

    const int c = puzzleHelper->incrTotalQuestionComplete();
    if (c == 5 && todayRewardIcon_)
        todayRewardIcon_->setVisible(RetentionHelper::getInstance()->isTodaysRewardAvail());

    const std::string category = puzzleHelper->getCategory();
    if (puzzleHelper->isCategoryDailyQuiz()) {
        if (CompletionRules::dailyInterstitialAfterWord(puzzleHelper->getWordSolveCount(category, level)))
            PCShowFullscreenAd("DAILY_QUESTION_COMPLETE", false);
    } else {
        bool tutorialPlayed = false;
        for (const std::string& id : puzzleHelper->getCategoriesForTutorial())
            tutorialPlayed = tutorialPlayed || puzzleHelper->getLevel(id) > 0;
        if (CompletionRules::interstitialAfterWord(tutorialPlayed, chestWon, puzzleHelper->getUsedHints(w)))
            PCShowFullscreenAd("QUESTION_COMPELTE", true);
    }
    if (c == 40) PCTrackFirebaseEvent("forty_questions_completed", "");
    updateDailyQuizChestProgress();
    if (c == 6) showRateDialog(true);

    // The level end has priority: bonus coins are tried only while words are still open, and the
    // double reward is offered only if giveBonusCoins() returns false.
    if (!checkPuzzleCompleted(placementDuration))
        if (!FirebaseManager::getInstance()->giveBonusCoins(c)) showDoubleRewardPopup();

    scheduleOnce(
        [this, category](float) {
            recreateOnEnter = false;
            if (!chestWon) return;
            mpbGame->playSound("sounds/CrossWord_Popup_Open.mp3");
            // The chest is recorded as paid before its room opens, so findChestLetterPos() no
            // longer reports it when the player comes back.
            FirebaseManager::getInstance()->setChestRewarded(category, level, true);
            pushScene(ChestRoomScene::createScene(false));
        },
        placementDuration, "placement-done");
}

// ---- the completion check and completing the level ----

bool GridScene::checkPuzzleCompleted(float delay) {
    std::vector<bool> onBoard;
    // Marks the words that are not solved but already filled by crossings or hints, so
    // nextOpenWord() can tell them from those with blanks left. A negative result from it ends the
    // level.
    for (int i = 0; i < int(solvedWords.size()); ++i) onBoard.push_back(!solvedWords[size_t(i)] && isWordAlreadyIn(i));
    const int found = CompletionRules::nextOpenWord(solvedWords, onBoard, puzzleHelper->getSelectedWordNum());
    if (found >= 0) {
        // A delay of 0 asks for the bare answer, without a pointer to the next word. Until the
        // tutorial hint has been shown the pointer is left out as well.
        if (delay != 0 && puzzleHelper->isTutorialHintShown()) {
            const auto [row, column] = puzzleHelper->getStartingPos(found);
            GridCell* start = cellAt(getVectorPos(row, column));
            // A start cell at rest gets the pointer at once; one still running an action, such as
            // the shine, gets it after the delay.
            if (start && start->getNumberOfRunningActions() == 0)
                showSlideIndicator(start, false);
            else if (start)
                scheduleOnce([this, start](float) { showSlideIndicator(start, false); }, delay, "point-next-word");
        }
        return false;
    }
    levelCompleted(delay);
    return true;
}

// Books the finished level at once but leaves the screen only after the delay, so the last word's
// animation can end. The flag is set first: from then on saveUnsavedProgress() no longer writes
// the words of this level.
void GridScene::levelCompleted(float delay) {
    levelFinished = true;
    puzzleHelper->setProgressSaved(level, false);
    hideSlideIndiactors();
    const std::string category = puzzleHelper->getCategory();
    Achievements* book = Achievements::getInstance();

    if (puzzleHelper->isCategoryDailyQuiz()) {
        DailyQuizHelper::getInstance()->setQuizCompleted(puzzleHelper->getDailyQuizId());
        SyncHelper::getInstance()->syncDailyQuiz(puzzleHelper->getDailyQuizId(), 2);
        book->checkAchievementsAboutDailyQuizzes();
    } else if (puzzleHelper->getLevelSate(level) == 1) {
        // Only a level in state 1 moves the category on; finishing one in another state unlocks
        // nothing and sends none of these events. getLevel() is compared after the unlock, so that
        // it reflects this completion.
        puzzleHelper->unlockNextLevel();
        book->checkAchievementsAboutLevelComplete();
        if (puzzleHelper->getLevel() == puzzleHelper->getTotalLevels()) {
            char payload[512];
            std::snprintf(payload, sizeof payload, "{\"category_name\":\"%s\",\"coin_balance\":%d}", category.c_str(),
                          mpbGame->getCoins());
            PCTrackFirebaseEvent("category_completed", payload);
            PCTrackEvent("Category Completed", "");
        }
        char payload[512];
        std::snprintf(payload, sizeof payload, "{\"Category Name\":\"%s\",\"Total Completed Levels\":%d}", category.c_str(),
                      book->getProgress("solve_200_levels"));
        PCTrackEvent("Level Completed", payload);
        PCTrackEvent("Puzzle Completed", "");
    }

    // Adds the completed daily quizzes and the level number of each category: 3 quizzes and
    // categories at 10 and 4 give 17. It is taken after the completion above was recorded.
    int total = DailyQuizHelper::getInstance()->getTotalDailyQuizzesCompleted();
    for (const std::string& id : puzzleHelper->getCategories()) total += puzzleHelper->getLevel(id);
    for (const std::string& e : CompletionRules::puzzleTotalEvents(total)) PCTrackEvent(e, "");
    if (puzzleHelper->getCompletedCatgoriesCount() == int(puzzleHelper->getCategories().size()))
        PCTrackFirebaseEvent("game_completed", "");

    book->checkAchievementsAboutLevelSolveTime(category, level);
    if (puzzleHelper->isHintUsedTrackingEnabled(level)) {
        const bool all = std::all_of(hintUsedWords.begin(), hintUsedWords.end(), [](bool b) { return b; });
        const bool none = std::none_of(hintUsedWords.begin(), hintUsedWords.end(), [](bool b) { return b; });
        if (all) book->setUnlocked("solve_level_with_hints", false);
        if (none) book->incrTotalSolvedLevelsWithoutHints();
    }
    scheduleOnce([this](float dt) { showLevelScene(dt); }, delay, "level-completed");
}

// ---- leaving the grid ----

void GridScene::showLevelScene(float) {
    // A finished daily quiz opens its chest room on top of the grid; one left early goes back
    // through the hooks. Other categories go to the slot machine when getShowAnimUnlocked() is
    // set, otherwise to the level scene, or through the hooks to the lobby in a build without that
    // scene.
    if (puzzleHelper->isCategoryDailyQuiz()) {
        if (levelFinished) {
            mpbGame->playSound("sounds/CrossWord_Popup_Open.mp3");
            pushScene(ChestRoomScene::createScene(true));
            return;
        }
        const std::string& id = puzzleHelper->getDailyQuizId();
        // Takes characters 0 to 3 and 4 to 5 of the id as two numbers: 123407 gives 1234 and 7. A
        // part the id is too short for is passed as -1.
        const int first = id.size() >= 4 ? std::atoi(id.substr(0, 4).c_str()) : -1;
        const int second = id.size() >= 6 ? std::atoi(id.substr(4, 2).c_str()) : -1;
        SceneHooks::get().requestDailyQuiz(first, second);
        return;
    }
    if (puzzleHelper->getShowAnimUnlocked()) {
        replaceScene(SlotMachineScene::createScene({}, true));
        return;
    }
#ifdef TAVORA_HAVE_LEVEL_SCENE
    replaceScene(LevelScene::createScene(false));
#else
    SceneHooks::get().requestLobby(puzzleHelper->getCategory());
#endif
}

void GridScene::showLobbyScene(float) {
    if (gameLayer_) gameLayer_->saveKeysState();
    SceneHooks::get().requestLobby("");
}

// ---- the double reward ----

void GridScene::showDoubleRewardPopup() {
    // The offer needs the tutorial to be over, a video that is ready and available, and a question
    // count that is on the configured list. An empty list means no offer at all.
    if (!puzzleHelper->isTutorialHintShown()) return;
    if (!PCIsVideoReady(WATCH_VIDEO_FOR_DOUBLE_REWARD)) return;
    const std::vector<int> list = FirebaseManager::getInstance()->getGameParamIntVtr("double_your_rewards_interval");
    if (list.empty() || !mpbGame->getVideoAvailability()) return;
    if (!CompletionRules::doubleRewardCountListed(puzzleHelper->getTotalQuestionComplete(), list)) return;

    // Built on the first offer and kept; later ones just restart the animations. If the frame is
    // missing the pointer stays null, so the next offer tries again.
    if (!doubleRewardPopup_) {
        doubleRewardPopup_ = eng::Sprite::createWithSpriteFrameName("double-reward-popup.png");
        if (!doubleRewardPopup_) return;
        doubleRewardPopup_->setName("double-reward");
        doubleRewardPopup_->setAnchorPoint(eng::Vec2(0.5f, 1));
        doubleRewardPopup_->setPosition(visibleWidth / 2, visibleHeight - topBarHeight + 8);
        addChild(doubleRewardPopup_.get(), 1004);
        const eng::Size ps = doubleRewardPopup_->getContentSize();
        doubleRewardButton_ = eng::Sprite::createWithSpriteFrameName("button5.png");
        if (!doubleRewardButton_) doubleRewardButton_ = eng::Sprite::create();
        doubleRewardButton_->setName("double-button");
        doubleRewardButton_->setColor(eng::Color3B(171, 58, 243));
        doubleRewardButton_->setPosition(0.78f * ps.width, 0.52f * ps.height);
        doubleRewardPopup_->addChild(doubleRewardButton_.get(), 1);
        const eng::Size bs = doubleRewardButton_->getContentSize();
        if (eng::Ptr<eng::Sprite> fill = eng::Sprite::createWithSpriteFrameName("button5.png")) {
            fill->setColor(eng::Color3B(128, 26, 193));
            doubleRewardBar_ = eng::ProgressTimer::create(fill.get());
            doubleRewardBar_->setName("progress");
            doubleRewardBar_->setType(eng::ProgressTimer::Type::BAR);
            // Fixes the bar at its left edge, and the change rate lets only the width follow the
            // percentage, so the fill shrinks towards the left.
            doubleRewardBar_->setMidpoint(eng::Vec2(0, 0.5f));
            doubleRewardBar_->setBarChangeRate(eng::Vec2(1, 0));
            doubleRewardBar_->setPosition(bs.width / 2, bs.height / 2);
            doubleRewardButton_->addChild(doubleRewardBar_.get(), 0);
        }
        if (eng::Ptr<eng::Label> title = eng::Label::createWithTTF("DOUBLE!", MpbLabel::kTTFFile, 27)) {
            title->setTextColor(eng::Color4B{255, 255, 255, 255});
            title->setPosition(bs.width / 2, bs.height / 2);
            // Above the bar (the engine has no global z-order; the button's children suffice).
            doubleRewardButton_->addChild(title.get(), 1000);
        }
        eng::Ptr<eng::EventListenerTouchOneByOne> l = eng::EventListenerTouchOneByOne::create();
        l->setSwallowTouches(true);
        // The popup is hidden, not removed, so the listener stays attached; returning false while
        // hidden keeps it from claiming the touch.
        l->onTouchBegan = [this](eng::Touch* t, eng::Event*) {
            return doubleRewardPopup_->isVisible() && inside(doubleRewardButton_.get(), t);
        };
        // A finger that slides off the button before lifting does not count as a tap.
        l->onTouchEnded = [this](eng::Touch* t, eng::Event*) {
            if (inside(doubleRewardButton_.get(), t)) onDoubleRewardTapped();
        };
        eng::Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(l.get(),
                                                                                                doubleRewardButton_.get());
    }
    // Earlier runs are stopped first, or the Hide of a previous offer would cut this one short.
    // Popup and bar both take 5 seconds, so the bar is empty just as the popup goes.
    doubleRewardPopup_->stopAllActions();
    doubleRewardPopup_->runAction(eng::Sequence::create({eng::Show::create(), eng::DelayTime::create(5), eng::Hide::create()}));
    if (doubleRewardBar_) {
        doubleRewardBar_->stopAllActions();
        doubleRewardBar_->setPercentage(100);
        doubleRewardBar_->runAction(eng::ProgressFromTo::create(5, 100, 0));
    }
}

void GridScene::hideDoubleRewardPopup() {
    if (!doubleRewardPopup_) return;
    doubleRewardPopup_->stopAllActions();
    doubleRewardPopup_->setVisible(false);
    if (doubleRewardBar_) doubleRewardBar_->stopAllActions();
}

void GridScene::onDoubleRewardTapped() {
    mpbGame->playSound("sounds/Guess_ButtonClick.mp3");
    // The rest of the bar tells how long the offer has stood: at 60 percent, 2 of its 5 seconds
    // have passed. The video's delay is worked out from this and placementDuration.
    const float percent = doubleRewardBar_ ? doubleRewardBar_->getPercentage() : 100;
    hideDoubleRewardPopup();
    scheduleOnce([](float) { PCWatchVideoAd(WATCH_VIDEO_FOR_DOUBLE_REWARD); },
                 CompletionRules::doubleRewardVideoDelay(placementDuration, percent), "double-reward-video");
}

void GridScene::showDoubleRewardCoinAnim(eng::EventCustom*) {
    // The same notice pays other videos (chest room, slot machine): only the double reward's
    // video pays here.
    if (mpbGame->getWatchVideoFor() != WATCH_VIDEO_FOR_DOUBLE_REWARD) return;
    // One coin for each cell filled by the last placement: a 7-letter word with 2 letters already
    // on the board gives 5.
    const int bonus = int(placedCells.size());
    mpbGame->addCoins(bonus, false);
    FirebaseManager::getInstance()->earnCoins(bonus, true);
    mpbGame->setDisplayCoins(mpbGame->getCoins() - bonus);
    float t = 0;
    for (int idx : placedCells) {
        flyCoinToCounter(cellAt(idx), t);
        t += CompletionRules::kLetterStep;
    }
}

// ---- the hint dialog ----

void GridScene::showHintDialog(Hint::Type type) {
    if (!hintDialog_) {
        hintDialog_ = Hint::createDialog();
        if (!hintDialog_) return;
        hintDialog_->setCoinsCallback([this](Hint::Type t) {
            if (gameLayer_) gameLayer_->useHintByCoinsCallback(int(t));
        });
        addChild(hintDialog_.get(), 1006);
    }
    // Readiness is asked at each opening. Exposing by video is refused for a word that has used
    // its ad, and solving by video also needs the free solve hint to be enabled. A type without a
    // case gets no video.
    bool video = false;
    switch (type) {
        case Hint::EXPOSE_LETTER:
            video = PCIsVideoReady(WATCH_VIDEO_FOR_EXPOSE_HINT) &&
                    !puzzleHelper->isAdUsedToExposeLetter(puzzleHelper->getSelectedWordNum());
            break;
        case Hint::REMOVE_LETTERS: video = PCIsVideoReady(WATCH_VIDEO_FOR_REMOVE_HINT); break;
        case Hint::SOLVE_IT: video = PCIsVideoReady(WATCH_VIDEO_FOR_SOLVE_HINT) && mpbGame->isFreeSolveHintEnabled(); break;
    }
    hintDialog_->show(type, video);
}

// ---- saving ----

void GridScene::saveUnsavedProgress() {
    // The two flags are independent: a finished level skips the word save, but a pending sync
    // still goes out. Each flag is cleared after its own step, so a second call with nothing new
    // does nothing.
    if (!levelFinished && progressChanged) {
        puzzleHelper->saveProgress(level, solvedWords, hintUsedWords);
        progressChanged = false;
    }
    if (syncPending) {
        SyncHelper::getInstance()->syncGameState(false);
        syncPending = false;
    }
}

void GridScene::appEnterBgCallback(eng::EventCustom*) {
    if (gameLayer_) gameLayer_->saveKeysState();
    saveUnsavedProgress();
}

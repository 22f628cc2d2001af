// GridCompletion.cpp: the grid's side of answering: what the question screen is told about the
// selected word, hint reports, a first cut of placing a correct word, the completion check, and
// leaving the grid with progress saved.
#include "play/GridScene.h"

#include "app/FirebaseManager.h"
#include "app/MpbGame.h"
#include "app/SceneHooks.h"
#include "engine/core/Actions.h"
#include "engine/core/Director.h"

std::vector<int> GridScene::findCharactersKnown() {
    std::vector<int> known;
    const int word = puzzleHelper->getSelectedWordNum();
    std::vector<GridCell*> wc = getCellsInWord(word, WordOrientation(puzzleHelper->getOrientation(word)));
    for (size_t i = 0; i < wc.size(); ++i)
        if (!wc[i]->isEmpty()) known.push_back(int(i));
    return known;
}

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

int GridScene::findChestLetterPos() {
    FirebaseManager* fm = FirebaseManager::getInstance();
    if (!fm->hasChestAt(level) || fm->isChestRewarded(puzzleHelper->getCategory(), level)) return -1;
    const int word = puzzleHelper->getSelectedWordNum();
    std::vector<GridCell*> wc = getCellsInWord(word, WordOrientation(puzzleHelper->getOrientation(word)));
    for (size_t i = 0; i < wc.size(); ++i)
        if (wc[i]->getChest()) return int(i);
    return -1;
}

bool GridScene::isWordAlreadyIn(int word) {
    for (GridCell* c : getCellsInWord(word, WordOrientation(puzzleHelper->getOrientation(word))))
        if (c->isEmpty()) return false;
    return true;
}

void GridScene::hintUsedCallback(GameLayer::HintType type, int word, int position) {
    if (int(type) == 0) {  // a letter was exposed
        std::vector<GridCell*> wc = getCellsInWord(word, WordOrientation(puzzleHelper->getOrientation(word)));
        const std::string letters = puzzleHelper->getWord(word);
        if (position >= 0 && position < int(wc.size()) && position < int(letters.size())) {
            wc[position]->setAlphabet(letters[position], true);
            wc[position]->setHintUsed(true);
            ++exposedLetterCount;
        }
    }
    if (word >= 0 && word < int(hintUsedWords.size())) hintUsedWords[word] = true;
    progressChanged = true;
}

void GridScene::wordCorrectCallback(int word, const std::string&) {
    // First cut: the word is placed when the tiles are back; coins and offers come with the
    // completion screen's own work.
    const float flyIn = hideGameLayer();
    if (!puzzleHelper->isTutorialHintShown()) {
        puzzleHelper->incrCurrTutorialHint();
        if (puzzleHelper->getCurrTutorialHint() > 1) puzzleHelper->setTutorialHintShown();
    }
    progressChanged = syncPending = true;
    scheduleOnce(
        [this, word](float) {
            if (word < 0 || word >= int(solvedWords.size())) return;
            solvedWords[word] = true;
            puzzleHelper->saveProgress(level, solvedWords, hintUsedWords);
            const std::string letters = puzzleHelper->getWord(word);
            std::vector<GridCell*> wc = getCellsInWord(word, WordOrientation(puzzleHelper->getOrientation(word)));
            for (size_t i = 0; i < wc.size() && i < letters.size(); ++i) {
                wc[i]->setHintUsed(false);
                wc[i]->setAlphabet(letters[i], true);
            }
            updateDailyQuizChestProgress();
            checkPuzzleCompleted(0.5f);
        },
        flyIn, "word-place");
}

bool GridScene::checkPuzzleCompleted(float delay) {
    const int total = int(solvedWords.size());
    const int from = std::max(0, puzzleHelper->getSelectedWordNum());
    int found = -1;
    for (int i = from; i < total && found < 0; ++i)
        if (!solvedWords[i] && !isWordAlreadyIn(i)) found = i;
    if (found < 0 && from > 0)
        for (int i = 0; i < from && i < total && found < 0; ++i)
            if (!solvedWords[i] && !isWordAlreadyIn(i)) found = i;
    if (found >= 0) {
        if (delay != 0 && puzzleHelper->isTutorialHintShown()) {
            const auto [row, column] = puzzleHelper->getStartingPos(found);
            GridCell* start = cellAt(getVectorPos(row, column));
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

void GridScene::levelCompleted(float delay) {
    levelFinished = true;
    puzzleHelper->setProgressSaved(level, false);
    hideSlideIndiactors();
    if (!puzzleHelper->isCategoryDailyQuiz() && puzzleHelper->getLevelSate(level) == 1) puzzleHelper->unlockNextLevel();
    scheduleOnce([this](float dt) { showLevelScene(dt); }, delay, "level-completed");
}

void GridScene::showLevelScene(float) {
    // The level selection arrives with its own screen; until then the grid goes back to the lobby.
    SceneHooks::get().requestLobby(puzzleHelper->isCategoryDailyQuiz() ? std::string() : puzzleHelper->getCategory());
}

void GridScene::showLobbyScene(float) {
    if (gameLayer_) gameLayer_->saveKeysState();
    SceneHooks::get().requestLobby("");
}

void GridScene::saveUnsavedProgress() {
    if (!levelFinished && progressChanged) {
        puzzleHelper->saveProgress(level, solvedWords, hintUsedWords);
        progressChanged = false;
    }
}

void GridScene::appEnterBgCallback(eng::EventCustom*) {
    if (gameLayer_) gameLayer_->saveKeysState();
    saveUnsavedProgress();
}

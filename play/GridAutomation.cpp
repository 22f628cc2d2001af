// GridAutomation.cpp: open-level, grid and cell for scripts that test the board.
#include "play/GridAutomation.h"

#include <algorithm>

#include "content/PuzzleHelper.h"
#include "engine/automation/ScriptDriver.h"
#include "engine/core/Director.h"
#include "engine/core/Scene.h"
#include "engine/render/ScenePreparer.h"
#include "engine/render/TextureCache.h"
#include "engine/services/SettingsStore.h"
#include "app/MpbGame.h"
#include "app/SplashScene.h"
#include "play/GridScene.h"

namespace {

// Gives test scripts three commands: start a level, read the board as JSON, and find a cell's
// position on screen. installGridCommands ties each word to its function, and each function
// answers with a JSON string, using an error reply for bad input or when the grid is not running.
// openLevel changes the stored level, the loaded puzzle and the running scene. The other two start
// from runningGrid, so they work only once the grid is the current scene.
GridScene* runningGrid() {
    eng::Scene* s = eng::Director::getInstance()->getRunningScene();
    if (!s) return nullptr;
    // The cast gives null when the child with this tag is some other layer, so callers treat that
    // just like having no grid.
    return dynamic_cast<GridScene*>(s->getChildByTag(TvrLayer::kLayerTag));
}

std::string openLevel(eng::ScriptDriver& driver, const eng::CommandLine& c) {
    if (c.size() < 2) return eng::JsonReply::error("usage: open-level CATEGORY [LEVEL]");
    const std::string category = c[1];
    // The category becomes part of a settings key and is handed to the puzzle loader, so it is
    // checked before either use.
    if (!PuzzleHelper::isSafePathPart(category)) return eng::JsonReply::error("bad category");
    if (c.size() >= 3) {
        // Parsed as a wide integer and range-checked before being narrowed, so a huge number is
        // rejected rather than wrapped into 0 to 9.
        long long level = 0;
        if (!eng::parseIntWord(c[2], level) || level < 0 || level > 9)
            return eng::JsonReply::error("LEVEL must be 0 to 9");
        eng::SettingsStore* store = eng::SettingsStore::getInstance();
        // For category "animals" and level 3 this sets "category_animals_level" to 3. It has to
        // happen before ph->init loads the category. Without a LEVEL argument the stored value is
        // left alone.
        store->setIntegerForKey("category_" + category + "_level", int(level));
        store->flush();
    }
    SplashScene::loadSheets();
    PuzzleHelper* ph = PuzzleHelper::getInstance();
    // A load that succeeds but holds no words is also an error, since there would be nothing to
    // put on the board.
    if (!ph->init(category, true) || ph->getTotalWords() <= 0)
        return eng::JsonReply::error("cannot load a level of " + category);
    eng::Ptr<eng::Scene> scene = GridScene::createScene();
    if (!scene) return eng::JsonReply::error("cannot build the grid");
    // As a tap on a level would: prepared over the frames before the change.
    const int frames = eng::ScenePreparer::show(scene.get(), [&driver] { driver.stepFrame(); });
    eng::JsonReply r;
    r.field("category", category);
    // The level is read back from the helper instead of echoing the argument, so the script sees
    // what was really loaded.
    r.field("level", ph->getLevel());
    r.field("levelFile", ph->getLevelFileIndex());
    r.field("words", ph->getTotalWords());
    r.field("frames", frames);
    return r.str();
}

std::string gridState(const eng::CommandLine&) {
    GridScene* g = runningGrid();
    if (!g) return eng::JsonReply::error("the grid is not the running scene");
    MpbGame* game = MpbGame::getInstance();
    eng::JsonReply r;
    r.field("gridPlay", game->getGridPlay());
    r.field("gamePlay", game->getGamePlay());
    // The question layer may not exist yet; that is reported as not showing.
    r.field("showing", g->getGameLayer() != nullptr && g->getGameLayer()->getShowing());
    r.field("selectedWord", PuzzleHelper::getInstance()->getSelectedWordNum());
    auto& w = r.writer();
    const auto& cells = g->getCells();
    // "selected" comes from the scene's own list and "purple" below from each cell's flag. Giving
    // both lets a script notice when they disagree. The list holds cells, not numbers, so each is
    // matched by pointer to find its index; index 19 is row 2, column 3.
    r.key("selected");
    w.StartArray();
    for (const auto& s : g->getSelectedCells())
        for (size_t i = 0; i < cells.size(); ++i)
            if (cells[i].get() == s.get()) w.Int(int(i));
    w.EndArray();
    r.key("purple");
    w.StartArray();
    for (size_t i = 0; i < cells.size(); ++i)
        if (cells[i]->isSelected()) w.Int(int(i));
    w.EndArray();
    r.key("solved");
    w.StartArray();
    for (bool b : g->getSolvedWords()) w.Bool(b);
    w.EndArray();
    // The level's picture clues decoded and held now (ahead of a question screen, or by one).
    r.key("cluesReady");
    w.StartArray();
    PuzzleHelper* ph = PuzzleHelper::getInstance();
    // Two words or hints may use the same picture, so a path is added only once. Words with hint
    // type 0 are passed over.
    std::vector<std::string> ready;
    for (int word = 0; word < ph->getTotalWords(); ++word)
        for (int i = 0; ph->getWordHintType(word) != 0 && i < ph->getNofImages(word); ++i) {
            const std::string path = ph->getHintImagePath(word, i);
            if (eng::TextureCache::getInstance()->getTextureForKey(path) && std::find(ready.begin(), ready.end(), path) == ready.end())
                ready.push_back(path);
        }
    for (const std::string& path : ready) w.String(path.c_str());
    w.EndArray();
    r.field("across", g->getAcrossIndicator() != nullptr && g->getAcrossIndicator()->isVisible());
    r.field("down", g->getDownIndicator() != nullptr && g->getDownIndicator()->isVisible());
    // Stays -1 when no cell has a chest; with several, the last index is the one reported.
    int chest = -1;
    for (size_t i = 0; i < cells.size(); ++i)
        if (cells[i]->getChest()) chest = int(i);
    r.field("chest", chest);
    // Words as [tag, row, column, orientation (1 across), size].
    r.key("words");
    w.StartArray();
    for (int i = 0; i < ph->getTotalWords(); ++i) {
        // Row and column are where the word starts; with the orientation and size they give every
        // cell it covers.
        const auto [row, column] = ph->getStartingPos(i);
        w.StartArray();
        for (int v : {ph->getWordTag(i), row, column, ph->getOrientation(i), ph->getWordSize(i)}) w.Int(v);
        w.EndArray();
    }
    w.EndArray();
    r.key("rows");
    w.StartArray();
    for (int row = 0; row < GridRules::kRows; ++row) {
        std::string line;
        for (int k = 0; k < GridRules::kColumns; ++k) {
            const GridCell* cell = cells[size_t(g->getVectorPos(row, k))].get();
            // The dark test comes first because a dark cell also has a blank letter and could
            // otherwise show as empty. A row with one dark cell, two empty ones and an A begins
            // "#..A".
            line += cell->isInactive() ? '#' : cell->isEmpty() ? '.' : cell->getAlphabet();
        }
        w.String(line.c_str());
    }
    w.EndArray();
    return r.str();
}

std::string cellCentre(const eng::CommandLine& c) {
    GridScene* g = runningGrid();
    if (!g) return eng::JsonReply::error("the grid is not the running scene");
    long long row = 0, column = 0;
    // The size test must stay first: it stops the evaluation before c[1] or c[2] is read from a
    // short command. The range test then keeps the index below within the board.
    if (c.size() < 3 || !eng::parseIntWord(c[1], row) || !eng::parseIntWord(c[2], column) || row < 0 ||
        row >= GridRules::kRows || column < 0 || column >= GridRules::kColumns)
        return eng::JsonReply::error("usage: cell ROW COLUMN");
    const GridCell* cell = g->getCells()[size_t(g->getVectorPos(int(row), int(column)))].get();
    // The stored position is relative to the grid layer, so it is converted to world space to take
    // in any shift or scale of that layer.
    const eng::Vec2 p = g->getGridLayer()->convertToWorldSpace(cell->getOriginalPosition());
    eng::JsonReply r;
    r.key("x");
    eng::JsonReply::writeNumber(r.writer(), p.x);
    r.key("y");
    eng::JsonReply::writeNumber(r.writer(), p.y);
    return r.str();
}

}  // namespace

void installGridCommands(eng::ScriptDriver& driver) {
    // openLevel needs the driver to step frames while the scene is prepared, so this command
    // captures it; the other two need no state and are registered directly.
    driver.registerCommand("open-level", [&driver](const eng::CommandLine& c) { return openLevel(driver, c); });
    driver.registerCommand("grid", gridState);
    driver.registerCommand("cell", cellCentre);
}

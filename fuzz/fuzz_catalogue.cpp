// fuzz_catalogue.cpp: the category catalogue, the downloaded category metadata and a level
// file read through the puzzle helper and its word accessors. The first byte picks which.
#include <cstddef>
#include <cstdint>

#include "content/PuzzleHelper.h"
#include "content/RemoteCategoryHelper.h"
#include "content/format/Scramble.h"
#include "engine/services/FileUtils.h"
#include "engine/services/MessageBox.h"
#include "engine/services/SettingsStore.h"
#include "fuzz/FuzzSupport.h"

// Writes the input to disk as one of three JSON files, then reads it through the PuzzleHelper
// singleton. Files and settings have to be in place before the helper is fetched, and the helper
// is destroyed at the end so that the next input starts with a new one. Most results are dropped:
// the calls themselves are the test.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::setUpGameFolders();
    if (size == 0) return 0;
    // A first byte of 7 gives 7 % 3 = 1, the remote metadata; the byte is then cut from the
    // payload.
    const int which = data[0] % 3;
    ++data;
    --size;
    const std::string res = fuzz::scratchFolder() + "res/puzzles/";
    const std::string remote = RemoteCategoryHelper::getInstance()->getWritePath();
    eng::FileUtils::getInstance()->createDirectory(remote);
    static const char kCatalogue[] = R"([{"id":"zz","title":"Z","desc":"d","img":"z"}])";
    if (which == 0) {
        fuzz::writeFile(res + "categories.json", data, size);
    } else {
        // sizeof counts the closing NUL, so 1 is taken off to keep it out of the JSON.
        fuzz::writeFile(res + "categories.json", reinterpret_cast<const uint8_t*>(kCatalogue), sizeof kCatalogue - 1);
    }
    if (which == 1) fuzz::writeFile(remote + "category-metadata.json", data, size);
    if (which == 2) {
        std::string level(reinterpret_cast<const char*>(data), size);
        content::scrambleInPlace(level);
        fuzz::writeFile(res + "en_zz.json", reinterpret_cast<const uint8_t*>(level.data()), level.size());
        eng::SettingsStore::getInstance()->setStringForKey(
            "generated_rand_levels_order_zz", R"({"levels_order":[0,1,2,3,4,5,6,7,8,9]})");
    }

    PuzzleHelper* p = PuzzleHelper::getInstance();
    if (which == 1) p->loadRemoteCategoriesJSON();
    for (const std::string& id : p->getCategories()) {
        p->getCategoryTitle(id);
        p->getCategoryIcon(id);
        p->getCategoryDescription(id);
    }
    if (which == 2 && p->init("zz", true)) {
        // The caps here and on images keep a file that claims huge counts from stalling the run.
        for (int w = 0; w < p->getTotalWords() && w < 64; ++w) {
            p->getWord(w);
            p->getWordSize(w);
            p->getSpaceLocations(w);
            p->getWordTag(w);
            const auto [row, column] = p->getStartingPos(w);
            // -1 is accepted on either axis, and so is 1000; -2 or 1001 stops the run.
            if (row < -1 || column < -1 || row > 1000 || column > 1000) fuzz::broken("position outside any board");
            p->getOrientation(w);
            p->getWordHintType(w);
            p->getHintText(w);
            p->getHintCategory(w);
            for (int i = 0; i < p->getNofImages(w) && i < 16; ++i) p->getHintImagePath(w, i);
            p->getFrameDelays(w);
        }
    }
    PuzzleHelper::destroyInstance();
    eng::MessageBox::clearRecorded();
    return 0;
}

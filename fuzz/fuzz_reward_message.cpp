// fuzz_reward_message.cpp: reward messages (coins, video rewards) as the platform sends them.
#include <climits>
#include <cstddef>
#include <cstdint>
#include <string>

#include "app/MpbGame.h"
#include "engine/core/MainQueue.h"
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::setUpGameFolders();
    const std::string text(reinterpret_cast<const char*>(data), size);
    MpbGame* g = MpbGame::getInstance();
    g->setCoins(INT_MAX - 5);  // every payment lands near the edge of int
    g->giveRewardsHandler(text.c_str());
    if (g->getCoins() < INT_MAX - 5) fuzz::broken("a reward took coins away");
    eng::MainQueue::clear();
    MpbGame::destroyInstance();
    return 0;
}

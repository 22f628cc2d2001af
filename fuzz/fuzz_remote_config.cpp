// fuzz_remote_config.cpp: remote configuration and deep links as the platform hands them over.
#include <cstddef>
#include <cstdint>
#include <string>

#include "app/FirebaseManager.h"
#include "engine/core/MainQueue.h"
#include "fuzz/FuzzSupport.h"
#include "platform/PlatformBridge.h"

// Hands the same text over as remote configuration and as a deep link, with two settings read in
// between, then empties the queue and destroys the manager so that the next input gets a new one.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::setUpGameFolders();
    const std::string text(reinterpret_cast<const char*>(data), size);
    FirebaseManager* fm = FirebaseManager::getInstance();
    fm->handleRemoteConfig(text);
    fm->getGameParamInt("starting_coin_amount");
    fm->hasChestAt(0);
    handleDeeplink(text);
    eng::MainQueue::clear();
    FirebaseManager::destroyInstance();
    return 0;
}

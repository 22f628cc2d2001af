// SyncHelper.cpp: neutral until the synchronisation protocol is filled in.
#include "sync/SyncHelper.h"

SyncHelper* SyncHelper::getInstance() {
    static SyncHelper instance;
    return &instance;
}

void SyncHelper::init(const std::string& uid, const std::string&) { fbId_ = uid; }

bool SyncHelper::updateCoins(int) { return false; }

void SyncHelper::syncGameState(bool) {}

void SyncHelper::syncDailyQuiz(const std::string&, int) {}

void SyncHelper::restoreSavedCategorydata(const std::string&) {}

bool SyncHelper::isSyncOptionEnabled() { return false; }

bool SyncHelper::getSyncActionProcessing() { return false; }

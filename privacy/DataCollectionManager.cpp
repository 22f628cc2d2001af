// DataCollectionManager.cpp: neutral until consent and data collection are filled in.
#include "privacy/DataCollectionManager.h"

DataCollectionManager* DataCollectionManager::getInstance() {
    static DataCollectionManager instance;
    return &instance;
}

void DataCollectionManager::sendUserData(const std::string&, const std::string&,
                                         const std::string&) {}

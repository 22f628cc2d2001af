// DataCollectionManager.h: consent and data collection (first cut: the bridge's one call).
#pragma once
#include <string>

class DataCollectionManager {
public:
    static DataCollectionManager* getInstance();
    // Sends the collected e-mail data reported by the platform side.
    void sendUserData(const std::string& a, const std::string& b, const std::string& c);

private:
    DataCollectionManager() = default;
};

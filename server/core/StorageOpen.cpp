// StorageOpen.cpp: backend selection.
#include "server/core/StorageOpen.h"

#include "server/core/PgDb.h"
#include "server/core/SqlStorage.h"
#include "server/core/SqliteDb.h"

namespace srv {

// Picks a driver by the start of the address and wraps its pool in an SqlStorage, whose
// constructor migrates the database, so a returned storage is ready to use. Failures thrown on the
// way become a null result with the exception's text in error, if the caller gave one.
std::unique_ptr<Storage> openStorage(const std::string& url, const std::string& dataDir, size_t poolSize,
                                     std::string* error) {
    try {
        if (url.rfind("postgresql://", 0) == 0 || url.rfind("postgres://", 0) == 0)
            return std::make_unique<SqlStorage>(std::make_unique<PgPool>(url, poolSize ? poolSize : 1));
        std::string path;
        // "sqlite:data/a.db" opens "data/a.db", as the prefix is 7 characters long.
        if (url.empty()) path = (dataDir.empty() ? std::string(".") : dataDir) + "/tavora-server.sqlite";
        else if (url.rfind("sqlite:", 0) == 0) path = url.substr(7);
        else {
            if (error) *error = "unknown database address (use postgresql://... or sqlite:PATH)";
            return nullptr;
        }
        return std::make_unique<SqlStorage>(std::make_unique<SqlitePool>(path));
    } catch (const std::exception& e) {
        if (error) *error = e.what();
        return nullptr;
    }
}

}  // namespace srv

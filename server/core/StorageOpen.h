// StorageOpen.h: picks the backend from the --database address.
#pragma once
#include <memory>
#include <string>

#include "server/core/Storage.h"

namespace srv {

// "" -> SQLite file "<dataDir>/tavora-server.sqlite"; "sqlite:PATH" -> that file;
// "postgresql://..." or "postgres://..." -> PostgreSQL with a pool of poolSize connections.
// Null with *error set when it cannot be opened or migrated.
std::unique_ptr<Storage> openStorage(const std::string& url, const std::string& dataDir, size_t poolSize,
                                     std::string* error);

}  // namespace srv

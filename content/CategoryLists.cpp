// CategoryLists.cpp: the fixed category lists.
#include "content/CategoryLists.h"

namespace category_lists {

// Hands out fixed lists by reference; each is built on its first call and lives until exit, so
// callers may keep the reference.
const std::vector<std::string>& starting() {
    static const std::vector<std::string> ids{"popculture", "movies", "music", "animals", "celebrities"};
    return ids;
}

const std::vector<std::string>& videoUnlock() {
    static const std::vector<std::string> ids{"80s", "food"};
    return ids;
}

}  // namespace category_lists

// CategoryLists.h: the fixed category lists of the catalogue, and the stored flag that opens
// the social category. The content layer owns them; game state only forwards.
#pragma once
#include <string>
#include <vector>

namespace category_lists {

// Free from the start, in lobby order.
const std::vector<std::string>& starting();
// Their levels can be unlocked early by watching an ad.
const std::vector<std::string>& videoUnlock();

// The stored flag of a social sign-in; the social category is open while it is set.
constexpr const char* kSocialSignInKey = "fb-user";

}  // namespace category_lists

// Accounts.h: e-mail and password accounts, and the tokens handed out for them.
#pragma once
#include <optional>
#include <string>

#include "server/core/ServerTypes.h"

namespace srv {

enum class SignIn { Ok, Wrong, Limited, Invalid, Taken };

struct SignInResult {
    SignIn status = SignIn::Wrong;
    std::string uid;
};

// Lower-case, trimmed; empty when it is not a plausible address.
std::string normaliseEmail(const std::string& email);
bool acceptablePassword(const std::string& password);
// Creates the account (Argon2id hash); Taken when the address has one, Invalid for a bad
// address or a password outside 8..128 bytes, Limited past the address's rate.
SignInResult signUp(ServerContext& ctx, const std::string& email, const std::string& password,
                    const std::string& remoteAddr);
// Wrong for an unknown address or a wrong password alike (no hint which one).
SignInResult signIn(ServerContext& ctx, const std::string& email, const std::string& password,
                    const std::string& remoteAddr);
// A fresh access token for the game ("atkn"); only its hash is stored.
std::string issueAccessToken(ServerContext& ctx, const std::string& uid);

}  // namespace srv

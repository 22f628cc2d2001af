// Accounts.cpp: sign-up and sign-in with rate limits.
#include "server/core/Accounts.h"

#include <algorithm>
#include <cctype>

#include "server/core/Crypto.h"

namespace srv {

// Signs accounts up and in by e-mail and password. Both paths pass the address through
// normaliseEmail(), so one spelling serves for the stored account, the lookup and the per-account
// rate key; an empty result means the address is unusable. Rate limits are checked before any
// password hashing, which is slow on purpose. Issuing an access token is a separate step that
// takes the uid.
std::string normaliseEmail(const std::string& email) {
    size_t b = email.find_first_not_of(" \t");
    size_t e = email.find_last_not_of(" \t");
    if (b == std::string::npos) return "";
    std::string s = email.substr(b, e - b + 1);
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
    size_t at = s.find('@');
    if (s.size() > 254 || at == std::string::npos || at == 0 || at + 1 >= s.size() || s.find('@', at + 1) != std::string::npos)
        return "";
    for (unsigned char c : s)
        if (c <= 0x20 || c == 0x7f || c == '<' || c == '>' || c == '"') return "";
    if (s.find('.', at) == std::string::npos) return "";
    return s;
}

bool acceptablePassword(const std::string& password) { return password.size() >= 8 && password.size() <= 128; }

SignInResult signUp(ServerContext& ctx, const std::string& email, const std::string& password,
                    const std::string& remoteAddr) {
    if (!withinRate(ctx, "signup:a:" + remoteAddr, ctx.cfg.signInPerAddress)) return {SignIn::Limited, ""};
    const std::string e = normaliseEmail(email);
    if (e.empty() || !acceptablePassword(password)) return {SignIn::Invalid, ""};
    if (ctx.db.accountByEmail(e)) return {SignIn::Taken, ""};
    Account a;
    // 12 random bytes make 24 hex digits, so a uid is 26 characters long.
    a.uid = "tv" + randomHex(12);
    a.email = e;
    a.passwordHash = hashPassword(password);
    a.created = ctx.now();
    // An empty hash means hashing failed; stopping here keeps an account without a usable password
    // out of the database.
    if (a.passwordHash.empty()) return {SignIn::Invalid, ""};
    // Another sign-up can take the address between the lookup above and this insert, so a refused
    // insert is reported as Taken too.
    if (!ctx.db.createAccount(a)) return {SignIn::Taken, ""};
    return {SignIn::Ok, a.uid};
}

SignInResult signIn(ServerContext& ctx, const std::string& email, const std::string& password,
                    const std::string& remoteAddr) {
    const std::string e = normaliseEmail(email);
    if (!withinRate(ctx, "signin:a:" + remoteAddr, ctx.cfg.signInPerAddress) ||
        (!e.empty() && !withinRate(ctx, "signin:e:" + e, ctx.cfg.signInPerAccount)))
        return {SignIn::Limited, ""};
    // signUp() accepts no password over 128 bytes, so a longer one cannot match and is turned away
    // before hashing.
    if (e.empty() || password.size() > 128) return {SignIn::Wrong, ""};
    auto a = ctx.db.accountByEmail(e);
    if (!a) {
        // Spend the same time as a real check, so timing does not tell which addresses exist.
        static const std::string dummy = hashPassword("not-a-password-at-all");
        verifyPassword(dummy, password);
        return {SignIn::Wrong, ""};
    }
    if (!verifyPassword(a->passwordHash, password)) return {SignIn::Wrong, ""};
    return {SignIn::Ok, a->uid};
}

std::string issueAccessToken(ServerContext& ctx, const std::string& uid) {
    // The caller gets the only plain copy; the database receives the hash and the expiry time in
    // milliseconds.
    const std::string token = randomToken();
    ctx.db.putToken("access", sha256Hex(token), uid, ctx.now() + ctx.cfg.accessTokenMs);
    return token;
}

}  // namespace srv

// Crypto.h: tokens from the system CSPRNG, their stored hashes, password hashing (Argon2id).
#pragma once
#include <string>

namespace srv {

// False when libsodium cannot start (the server refuses to run).
bool cryptoInit();
// 32 random bytes as 64 lowercase hex characters (256 bits).
std::string randomToken();
// n random bytes as hex (identifiers that are not secrets still come from the CSPRNG).
std::string randomHex(size_t bytes);
// A short code a person types: 8 letters from an alphabet without look-alikes, "ABCD-EFGH".
std::string randomUserCode();
// SHA-256 as hex: how tokens are stored, so a copy of the database holds no usable token.
std::string sha256Hex(const std::string& text);
// HMAC-SHA256 of message under key, as hex: the signature of an e-mail upload's exact body.
std::string hmacSha256Hex(const std::string& key, const std::string& message);
bool constantTimeEqual(const std::string& a, const std::string& b);
// Argon2id (libsodium's moderate limits); empty on failure.
std::string hashPassword(const std::string& password);
bool verifyPassword(const std::string& stored, const std::string& password);

}  // namespace srv

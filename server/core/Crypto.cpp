// Crypto.cpp: libsodium behind the few calls the server needs.
#include "server/core/Crypto.h"

#include <sodium.h>

#include <vector>

namespace srv {

// Wraps libsodium for random identifiers, digests and password hashes, passing results as plain
// strings. cryptoInit() has to succeed before the other calls are used; repeating it is harmless,
// since sodium_init() returns 1 when already set up.
bool cryptoInit() { return sodium_init() >= 0; }

std::string randomHex(size_t bytes) {
    std::vector<unsigned char> buf(bytes);
    randombytes_buf(buf.data(), buf.size());
    // sodium_bin2hex also writes a closing zero, hence the extra byte, which the resize below cuts
    // off: 12 bytes need room for 25 characters and return 24.
    std::string hex(bytes * 2 + 1, '\0');
    sodium_bin2hex(hex.data(), hex.size(), buf.data(), buf.size());
    hex.resize(bytes * 2);
    return hex;
}

std::string randomToken() { return randomHex(32); }

std::string randomUserCode() {
    static const char alphabet[] = "BCDFGHJKLMNPQRSTVWXZ";
    std::string code;
    for (int i = 0; i < 8; ++i) {
        if (i == 4) code += '-';
        // The -1 leaves out the array's closing zero, so the index runs over the 20 letters, each
        // equally likely. The result has the form "BCDF-GHJK".
        code += alphabet[randombytes_uniform(sizeof(alphabet) - 1)];
    }
    return code;
}

std::string sha256Hex(const std::string& text) {
    unsigned char out[crypto_hash_sha256_BYTES];
    crypto_hash_sha256(out, reinterpret_cast<const unsigned char*>(text.data()), text.size());
    char hex[crypto_hash_sha256_BYTES * 2 + 1];
    sodium_bin2hex(hex, sizeof(hex), out, sizeof(out));
    return std::string(hex, crypto_hash_sha256_BYTES * 2);
}

std::string hmacSha256Hex(const std::string& key, const std::string& message) {
    crypto_auth_hmacsha256_state st;
    unsigned char out[crypto_auth_hmacsha256_BYTES];
    // The init, update and final calls take a key of any length; libsodium's one-call version
    // expects exactly 32 bytes.
    crypto_auth_hmacsha256_init(&st, reinterpret_cast<const unsigned char*>(key.data()), key.size());
    crypto_auth_hmacsha256_update(&st, reinterpret_cast<const unsigned char*>(message.data()), message.size());
    crypto_auth_hmacsha256_final(&st, out);
    char hex[crypto_auth_hmacsha256_BYTES * 2 + 1];
    sodium_bin2hex(hex, sizeof(hex), out, sizeof(out));
    return std::string(hex, crypto_auth_hmacsha256_BYTES * 2);
}

bool constantTimeEqual(const std::string& a, const std::string& b) {
    // sodium_memcmp reads the same number of bytes from both sides, so the sizes must match first.
    if (a.size() != b.size()) return false;
    return sodium_memcmp(a.data(), b.data(), a.size()) == 0;
}

// The returned string carries its own salt and cost settings. Hashing one password twice gives
// different strings, so check them through verifyPassword(), never by comparing. Empty means
// failure, such as too little memory.
std::string hashPassword(const std::string& password) {
    char out[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str_alg(out, password.data(), password.size(), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                              crypto_pwhash_MEMLIMIT_INTERACTIVE, crypto_pwhash_ALG_ARGON2ID13) != 0)
        return "";
    return out;
}

bool verifyPassword(const std::string& stored, const std::string& password) {
    // An empty string is what hashPassword() returns on failure, so it matches no password.
    if (stored.empty()) return false;
    return crypto_pwhash_str_verify(stored.c_str(), password.data(), password.size()) == 0;
}

}  // namespace srv

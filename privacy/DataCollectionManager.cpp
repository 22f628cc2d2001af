// DataCollectionManager.cpp: FIPS 180-4 SHA-256, HMAC over it, and the signed e-mail upload.
#include "privacy/DataCollectionManager.h"

#include <cstring>

#include "app/GameConfig.h"
#include "engine/services/HttpClient.h"
#include "engine/services/SettingsStore.h"
#include "platform/PlatformCalls.h"
#include "privacy/PrivacyRules.h"

namespace {

// Decides whether a player's data may be uploaded, builds the JSON body, signs it and posts it.
// sendUserData relies on buildUpload for the checks and the signature, and buildUpload on
// HMACSHA256, which runs SHA-256 twice. The hash works on a caller-owned context that must pass
// through SHA256Init, any number of SHA256Update calls and SHA256Final, in that order. The table
// here holds the SHA-256 round constants, one per round of SHA256Transform.
constexpr uint32_t kRound[64] = {
    0x428a2f98, 0x71374491, 0xb5c0fbcf, 0xe9b5dba5, 0x3956c25b, 0x59f111f1, 0x923f82a4, 0xab1c5ed5,
    0xd807aa98, 0x12835b01, 0x243185be, 0x550c7dc3, 0x72be5d74, 0x80deb1fe, 0x9bdc06a7, 0xc19bf174,
    0xe49b69c1, 0xefbe4786, 0x0fc19dc6, 0x240ca1cc, 0x2de92c6f, 0x4a7484aa, 0x5cb0a9dc, 0x76f988da,
    0x983e5152, 0xa831c66d, 0xb00327c8, 0xbf597fc7, 0xc6e00bf3, 0xd5a79147, 0x06ca6351, 0x14292967,
    0x27b70a85, 0x2e1b2138, 0x4d2c6dfc, 0x53380d13, 0x650a7354, 0x766a0abb, 0x81c2c92e, 0x92722c85,
    0xa2bfe8a1, 0xa81a664b, 0xc24b8b70, 0xc76c51a3, 0xd192e819, 0xd6990624, 0xf40e3585, 0x106aa070,
    0x19a4c116, 0x1e376c08, 0x2748774c, 0x34b0bcb5, 0x391c0cb3, 0x4ed8aa4a, 0x5b9cca4f, 0x682e6ff3,
    0x748f82ee, 0x78a5636f, 0x84c87814, 0x8cc70208, 0x90befffa, 0xa4506ceb, 0xbef9a3f7, 0xc67178f2,
};

// n must lie between 1 and 31, since a shift by 32 is undefined; the calls below use 2 to 25.
inline uint32_t rotr(uint32_t x, int n) { return (x >> n) | (x << (32 - n)); }

std::string hex(const uint8_t* d, size_t n) {
    static const char* digits = "0123456789abcdef";
    std::string out;
    out.reserve(n * 2);
    for (size_t i = 0; i < n; ++i) {
        // The high half of the byte goes first and leading zeros stay, so 0x0a gives "0a" and 32
        // bytes always give 64 characters.
        out += digits[d[i] >> 4];
        out += digits[d[i] & 15];
    }
    return out;
}

// With size 0 the data pointer is never read, so it may be null.
void digestOf(const void* data, size_t size, uint8_t out[32]) {
    DataCollectionManager::Sha256Context ctx;
    DataCollectionManager::SHA256Init(ctx);
    DataCollectionManager::SHA256Update(ctx, data, size);
    DataCollectionManager::SHA256Final(ctx, out);
}

}  // namespace

DataCollectionManager* DataCollectionManager::getInstance() {
    static DataCollectionManager instance;
    return &instance;
}

void DataCollectionManager::SHA256Init(Sha256Context& ctx) {
    static const uint32_t start[8] = {0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a,
                                      0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19};
    // The block buffer is not cleared: blockLength 0 already marks its old bytes as unused.
    std::memcpy(ctx.state, start, sizeof start);
    ctx.bitLength = 0;
    ctx.blockLength = 0;
}

// Mixes one full block into the state. It leaves bitLength and blockLength alone; keeping those is
// up to the caller.
void DataCollectionManager::SHA256Transform(Sha256Context& ctx, const uint8_t block[64]) {
    uint32_t w[64];
    // Words are read big-endian whatever the machine's byte order: 61 62 63 80 becomes 0x61626380.
    for (int i = 0; i < 16; ++i)
        w[i] = uint32_t(block[4 * i]) << 24 | uint32_t(block[4 * i + 1]) << 16 | uint32_t(block[4 * i + 2]) << 8 |
               uint32_t(block[4 * i + 3]);
    for (int i = 16; i < 64; ++i) {
        uint32_t s0 = rotr(w[i - 15], 7) ^ rotr(w[i - 15], 18) ^ (w[i - 15] >> 3);
        uint32_t s1 = rotr(w[i - 2], 17) ^ rotr(w[i - 2], 19) ^ (w[i - 2] >> 10);
        // Sums wrap modulo 2^32, as the algorithm requires, so the words must stay unsigned
        // 32-bit.
        w[i] = w[i - 16] + s0 + w[i - 7] + s1;
    }
    uint32_t a = ctx.state[0], b = ctx.state[1], c = ctx.state[2], d = ctx.state[3];
    uint32_t e = ctx.state[4], f = ctx.state[5], g = ctx.state[6], h = ctx.state[7];
    for (int i = 0; i < 64; ++i) {
        uint32_t t1 = h + (rotr(e, 6) ^ rotr(e, 11) ^ rotr(e, 25)) + ((e & f) ^ (~e & g)) + kRound[i] + w[i];
        uint32_t t2 = (rotr(a, 2) ^ rotr(a, 13) ^ rotr(a, 22)) + ((a & b) ^ (a & c) ^ (b & c));
        // The shift runs from h down to a so that each value is copied before it is overwritten;
        // t1 and t2 were taken from the old values.
        h = g;
        g = f;
        f = e;
        e = d + t1;
        d = c;
        c = b;
        b = a;
        a = t1 + t2;
    }
    // Adding to the previous state, not replacing it, chains each block to those before it.
    ctx.state[0] += a;
    ctx.state[1] += b;
    ctx.state[2] += c;
    ctx.state[3] += d;
    ctx.state[4] += e;
    ctx.state[5] += f;
    ctx.state[6] += g;
    ctx.state[7] += h;
}

void DataCollectionManager::SHA256Update(Sha256Context& ctx, const void* data, size_t size) {
    const uint8_t* p = static_cast<const uint8_t*>(data);
    for (size_t i = 0; i < size; ++i) {
        ctx.block[ctx.blockLength++] = p[i];
        // A full block is processed at once, so blockLength is 0 to 63 between calls, and
        // SHA256Final has room for its first padding byte. How the input is split over calls does
        // not affect the digest.
        if (ctx.blockLength == 64) {
            SHA256Transform(ctx, ctx.block);
            ctx.bitLength += 512;
            ctx.blockLength = 0;
        }
    }
}

void DataCollectionManager::SHA256Final(Sha256Context& ctx, uint8_t digest[32]) {
    // Taken before padding changes blockLength, as only message bytes count: three bytes give 24.
    const uint64_t bits = ctx.bitLength + uint64_t(ctx.blockLength) * 8;
    ctx.block[ctx.blockLength++] = 0x80;
    // The last eight bytes are kept for the length. A 55-byte remainder becomes 56 with the 0x80
    // and still fits; 56 becomes 57 and needs a further block.
    if (ctx.blockLength > 56) {
        while (ctx.blockLength < 64) ctx.block[ctx.blockLength++] = 0;
        SHA256Transform(ctx, ctx.block);
        ctx.blockLength = 0;
    }
    while (ctx.blockLength < 56) ctx.block[ctx.blockLength++] = 0;
    for (int i = 7; i >= 0; --i) ctx.block[ctx.blockLength++] = static_cast<uint8_t>(bits >> (8 * i));
    SHA256Transform(ctx, ctx.block);
    for (int i = 0; i < 8; ++i)
        for (int j = 0; j < 4; ++j) digest[4 * i + j] = static_cast<uint8_t>(ctx.state[i] >> (24 - 8 * j));
    // The state is not reset, so the context needs SHA256Init before another message.
    ctx.blockLength = 0;
}

// A null text is hashed as an empty one.
std::string DataCollectionManager::SHA256(const char* text) { return SHA256(text, text ? std::strlen(text) : 0); }

std::string DataCollectionManager::SHA256(const void* data, size_t size) {
    uint8_t d[32];
    digestOf(data, size, d);
    return hex(d, 32);
}

std::string DataCollectionManager::HMACSHA256(const std::string& key, const std::string& message) {
    uint8_t k[64] = {0};
    // Keys over 64 bytes are replaced by their 32-byte digest; shorter ones keep the zero padding
    // set above, and one of exactly 64 is used as is.
    if (key.size() > 64)
        digestOf(key.data(), key.size(), k);
    else
        std::memcpy(k, key.data(), key.size());
    uint8_t ipad[64], opad[64];
    for (int i = 0; i < 64; ++i) {
        ipad[i] = k[i] ^ 0x36;
        opad[i] = k[i] ^ 0x5c;
    }
    uint8_t inner[32], outer[32];
    Sha256Context ctx;
    SHA256Init(ctx);
    SHA256Update(ctx, ipad, 64);
    SHA256Update(ctx, message.data(), message.size());
    SHA256Final(ctx, inner);
    SHA256Init(ctx);
    SHA256Update(ctx, opad, 64);
    // The outer hash takes the raw 32 bytes of the inner digest, not their hex form.
    SHA256Update(ctx, inner, 32);
    SHA256Final(ctx, outer);
    return hex(outer, 32);
}

bool DataCollectionManager::buildUpload(const std::string& email, const std::string& ip, const std::string& socialId,
                                        Upload& out) {
    if (email.empty() && ip.empty() && socialId.empty()) return false;
    const GameConfig& cfg = GameConfig::getInstance();
    if (!cfg.uploadEnabled()) return false;
    // An answer that was never stored reads as 0 and blocks the upload just as a refusal does.
    if (eng::SettingsStore::getInstance()->getIntegerForKey(kConsentKey, 0) != 1) return false;
    // out.url is filled before the address is checked, so out must be ignored when the result is
    // false.
    out.url = privacy_rules::uploadUrl(cfg.emailServiceUrl);
    // The address carries a secret's signature and a player's address: never in the clear.
    if (out.url.compare(0, 8, "https://") != 0 || !privacy_rules::isWebLink(out.url)) return false;
    out.body = privacy_rules::emailJson(email, "crossword", PCGetOS() == 1 ? "ios" : "android", ip, socialId);
    // Signed last, over the finished body: any later change to the body, even in spacing, would no
    // longer match the signature.
    out.authentication = HMACSHA256(cfg.uploadSecret, out.body);
    return true;
}

bool DataCollectionManager::sendUserData(const std::string& email, const std::string& ip, const std::string& socialId) {
    Upload u;
    if (!buildUpload(email, ip, socialId, u)) return false;
    eng::HttpRequest r;
    r.method = eng::HttpRequest::Method::POST;
    r.url = u.url;
    r.headers = {"Content-Type: application/json; charset=utf-8", "Authentication:" + u.authentication};
    r.body = u.body;
    r.tag = "send";
    // The reply has nothing for the player: read and dropped, no retry.
    eng::HttpClient::getInstance().send(std::move(r), [](const eng::HttpResponse&) {});
    return true;
}

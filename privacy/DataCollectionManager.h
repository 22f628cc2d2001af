// DataCollectionManager.h: the one-way upload of a player's e-mail address to our e-mail
// collection service, signed with an HMAC-SHA256 of the exact body; and the SHA-256 under it.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

class DataCollectionManager {
public:
    // The settings key of the player's answer on the consent page (1 accepted, 0 declined);
    // nothing is uploaded without a 1.
    static constexpr const char* kConsentKey = "consent_answer";

    static DataCollectionManager* getInstance();
    bool init() { return true; }

    // Uploads the e-mail data the platform side collected. Sends nothing when all three are
    // empty, when the upload secret is empty, before the player has consented, or when the
    // service address is not https. True when a request went out.
    bool sendUserData(const std::string& email, const std::string& ipAddress, const std::string& socialId);

    // The request sendUserData would send: false when it would send nothing.
    struct Upload {
        std::string url, body;
        std::string authentication;  // lowercase hex HMAC-SHA256 of body under the secret
    };
    static bool buildUpload(const std::string& email, const std::string& ipAddress, const std::string& socialId,
                            Upload& out);

    // SHA-256 of a text as 64 lowercase hexadecimal characters.
    static std::string SHA256(const char* text);
    static std::string SHA256(const void* data, size_t size);
    // HMAC-SHA256 (RFC 2104) of message under key, as lowercase hexadecimal.
    static std::string HMACSHA256(const std::string& key, const std::string& message);

    struct Sha256Context {
        uint32_t state[8];
        uint64_t bitLength;
        uint8_t block[64];
        size_t blockLength;
    };
    static void SHA256Init(Sha256Context& ctx);
    static void SHA256Update(Sha256Context& ctx, const void* data, size_t size);
    static void SHA256Transform(Sha256Context& ctx, const uint8_t block[64]);
    static void SHA256Final(Sha256Context& ctx, uint8_t digest[32]);

private:
    DataCollectionManager() = default;
};

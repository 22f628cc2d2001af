// OpenUrl.cpp: scheme check, then SDL_OpenURL or a headless record.
#include "engine/services/OpenUrl.h"

#include <SDL.h>

#include <cctype>
#include <cstdint>
#include <mutex>

#include "engine/services/MessageBox.h"

namespace eng {

namespace {

std::mutex gMutex;
std::vector<std::string> gOpened;

}  // namespace

namespace {

// False for malformed UTF-8 and for the invisible characters that make a link read as
// something else: C1 controls and the bidirectional marks, overrides and isolates.
bool readsAsWritten(const std::string& s) {
    for (size_t i = 0; i < s.size();) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        if (c < 0x80) {
            ++i;
            continue;
        }
        const size_t n = c >= 0xC2 && c <= 0xDF ? 2 : c >= 0xE0 && c <= 0xEF ? 3 : c >= 0xF0 && c <= 0xF4 ? 4 : 0;
        if (n == 0 || i + n > s.size()) return false;
        uint32_t cp = c & (n == 2 ? 0x1F : n == 3 ? 0x0F : 0x07);
        for (size_t k = 1; k < n; ++k) {
            const unsigned char d = static_cast<unsigned char>(s[i + k]);
            if ((d & 0xC0) != 0x80) return false;
            cp = cp << 6 | (d & 0x3F);
        }
        const uint32_t least = n == 2 ? 0x80 : n == 3 ? 0x800 : 0x10000;
        if (cp < least || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
        if (cp <= 0x9F || cp == 0x061C || cp == 0x200E || cp == 0x200F || (cp >= 0x202A && cp <= 0x202E) ||
            (cp >= 0x2066 && cp <= 0x2069))
            return false;
        i += n;
    }
    return true;
}

// An ASCII host name or address with an optional port; no user name or password before it.
bool plainHost(const std::string& authority) {
    if (authority.empty() || authority.find('@') != std::string::npos) return false;
    std::string host = authority, port;
    if (host[0] == '[') {
        const size_t close = host.find(']');
        if (close == std::string::npos) return false;
        for (size_t i = 1; i < close; ++i)
            if (!std::isxdigit(static_cast<unsigned char>(host[i])) && host[i] != ':' && host[i] != '.') return false;
        port = host.substr(close + 1);
        if (close == 1 || (!port.empty() && port[0] != ':')) return false;
        if (!port.empty()) port.erase(0, 1);
    } else {
        const size_t colon = host.find(':');
        if (colon != std::string::npos) {
            port = host.substr(colon + 1);
            host.resize(colon);
        }
        if (host.empty()) return false;
        for (unsigned char c : host)
            if (!std::isalnum(c) && c != '.' && c != '-') return false;
    }
    if (port.size() > 5) return false;
    for (unsigned char c : port)
        if (!std::isdigit(c)) return false;
    return true;
}

}  // namespace

bool OpenUrl::isAllowed(const std::string& url) {
    for (unsigned char c : url)
        if (c <= 0x20 || c == 0x7f) return false;
    if (!readsAsWritten(url)) return false;
    size_t colon = url.find(':');
    if (colon == std::string::npos || colon == 0) return false;
    std::string scheme;
    for (size_t i = 0; i < colon; ++i) scheme += static_cast<char>(std::tolower(static_cast<unsigned char>(url[i])));
    const std::string rest = url.substr(colon + 1);
    if (rest.rfind("//", 0) != 0) return false;
    const std::string after = rest.substr(2);
    if (scheme == "http" || scheme == "https") {
        // A host must follow ("https:///x" and "https://" are refused), written as it is: a
        // user-info part ("http://user@evil.example") would show one name and open another.
        return plainHost(after.substr(0, after.find_first_of("/?#")));
    }
    if (scheme == "market" || scheme == "itms-apps" || scheme == "itms-appss") return !after.empty();
    return false;
}

bool OpenUrl::open(const std::string& url) {
    if (!isAllowed(url)) return false;
    if (MessageBox::isHeadless()) {
        std::lock_guard<std::mutex> lock(gMutex);
        gOpened.push_back(url);
        return true;
    }
    return SDL_OpenURL(url.c_str()) == 0;
}

std::vector<std::string> OpenUrl::recorded() {
    std::lock_guard<std::mutex> lock(gMutex);
    return gOpened;
}

void OpenUrl::clearRecorded() {
    std::lock_guard<std::mutex> lock(gMutex);
    gOpened.clear();
}

}  // namespace eng

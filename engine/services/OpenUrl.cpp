// OpenUrl.cpp: scheme check, then SDL_OpenURL or a headless record.
#include "engine/services/OpenUrl.h"

#include <SDL.h>

#include <cctype>
#include <mutex>

#include "engine/services/MessageBox.h"

namespace eng {

namespace {

std::mutex gMutex;
std::vector<std::string> gOpened;

}  // namespace

bool OpenUrl::isAllowed(const std::string& url) {
    for (unsigned char c : url)
        if (c <= 0x20 || c == 0x7f) return false;
    size_t colon = url.find(':');
    if (colon == std::string::npos || colon == 0) return false;
    std::string scheme;
    for (size_t i = 0; i < colon; ++i) scheme += static_cast<char>(std::tolower(static_cast<unsigned char>(url[i])));
    const std::string rest = url.substr(colon + 1);
    if (rest.rfind("//", 0) != 0) return false;
    const std::string after = rest.substr(2);
    if (scheme == "http" || scheme == "https") {
        // A host must follow: "https:///x" and "https://" are refused.
        size_t end = after.find_first_of("/?#");
        std::string authority = after.substr(0, end);
        size_t at = authority.rfind('@');
        std::string host = at == std::string::npos ? authority : authority.substr(at + 1);
        return !host.empty() && host[0] != ':';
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
